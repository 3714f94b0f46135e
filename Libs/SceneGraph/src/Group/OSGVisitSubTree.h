// A group that visits another subtree in its place: the subtree root is traversed (and
// counted in the volume) as if it were a child, without being re-parented, under a
// traversal mask combined from the action's and its own (travMaskMode: 1 and, 2 or,
// 3 replace). Render pipelines visit the scene root this way under their mask.
// The volume is not told when the visited subtree changes; it is recomputed when this
// node's volume is invalidated (a model update invalidates it).
#pragma once

#include "OSGNode.h"
#include "OSGVisitSubTreeBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING VisitSubTree : public VisitSubTreeBase
{
  public:
    typedef VisitSubTreeBase Inherited;

    // Values of travMaskMode.
    enum TravMaskMode
    {
        AndTravMask     = 1,
        OrTravMask      = 2,
        ReplaceTravMask = 3
    };

    // The mask the subtree is traversed with, given the action's mask (an unknown mode
    // keeps the action's mask).
    UInt32 combineTravMask(UInt32 actionMask) const;

    // Adds the subtree root's volume (in its parent's frame, as the root is drawn here).
    void adjustVolume(Volume& volume) override;

  protected:
    friend class FieldContainer;
    friend class VisitSubTreeBase;

    VisitSubTree();
    VisitSubTree(const VisitSubTree& source);
    ~VisitSubTree() override;

    BitVector getVolumeFieldMask() const override { return SubTreeRootFieldMask; }

  private:
    // Set while the subtree's volume is computed: a subtree that contains this node
    // again is not entered twice.
    bool _bInVolume = false;
};

} // namespace OSG
