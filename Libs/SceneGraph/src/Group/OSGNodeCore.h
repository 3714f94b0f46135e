// The abstract core of a node: what the node is. A core may serve several nodes (its
// parents); it contributes to their transformation and bounding volume.
#pragma once

#include "OSGNodeCoreBase.h"

namespace OSG
{

class Matrix;
class Volume;
class Node;

class OSG_SYSTEM_DLLMAPPING NodeCore : public NodeCoreBase
{
  public:
    typedef NodeCoreBase Inherited;

    // Applies the core's transformation (on the right) for getToWorld; none by default.
    virtual void accumulateMatrix(Matrix& result);
    // Adds the core's own extent and applies its transformation to `volume`, which holds
    // the children's volume in the node's frame; nothing by default.
    virtual void adjustVolume(Volume& volume);
    // Whether child `index` of a node using this core counts for the node's volume (and
    // is shown); all children by default.
    virtual bool isChildInVolume(UInt32 index) const;
    // The same two for one node carrying the core, which is what Node calls: a core
    // shared by several nodes may act differently per node. By default the forms above.
    virtual void accumulateNodeMatrix(const Node* node, Matrix& result);
    virtual void adjustNodeVolume(const Node* node, Volume& volume);
    // Invalidates the volume of every node using this core.
    void invalidateVolume();

    // The nodes using this core.
    UInt32 getNParents() const { return static_cast<UInt32>(_mfParents.size()); }
    Node*  getParentNode(UInt32 index) const;

  protected:
    friend class FieldContainer;
    friend class NodeCoreBase;

    NodeCore();
    NodeCore(const NodeCore& source);
    ~NodeCore() override;

    // The core's fields that shape its nodes' volumes: editing one invalidates them.
    // None by default.
    virtual BitVector getVolumeFieldMask() const { return 0; }

    void onFieldsEdited(ConstFieldMaskArg whichField) override;
};

} // namespace OSG
