// A node of the scene graph: one core, ordered children, at most one parent, a
// traversal mask and a bounding volume that is invalidated on every change below it
// and recomputed when asked for.
#pragma once

#include "OSGMatrix.h"
#include "OSGNodeBase.h"
#include "OSGNodeCore.h"

#include <vector>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING Node : public NodeBase
{
  public:
    typedef NodeBase Inherited;

    // ---- core: replacing a core releases the old one.
    NodeCore*                   getCore() const { return _sfCore.getValue(); }
    void                        setCore(NodeCore* const core);
    template <class CoreT> void setCore(const TransitPtr<CoreT>& core)
    {
        setCore(RefCountPtr<CoreT, UnrecordedRefCountPolicy>(core).get());
    }

    // ---- children. A child that has a parent is taken from it first; null, the node
    // itself and its ancestors are refused (with a warning for the last two).
    UInt32                      getNChildren() const { return static_cast<UInt32>(_mfChildren.size()); }
    Node*                       getChild(UInt32 childIndex) const;
    void                        addChild(Node* const child);
    template <class NodeT> void addChild(const TransitPtr<NodeT>& child)
    {
        addChild(RefCountPtr<NodeT, UnrecordedRefCountPolicy>(child).get());
    }
    void insertChild(UInt32 childIndex, Node* const child);
    // False when `oldChild` is not a child or `newChild` cannot be added.
    bool replaceChild(UInt32 childIndex, Node* const newChild);
    bool replaceChildBy(Node* const oldChild, Node* const newChild);
    // Does nothing for a node that is not a child.
    void  subChild(Node* const child);
    void  subChild(UInt32 childIndex);
    void  clearChildren();
    Int32 findChild(Node* const child) const;

    const MFUnrecChildNodePtr* getMFChildren() const { return &_mfChildren; }

    // ---- transformation: the ancestors' cores' and this node's core's transformation.
    Matrix getToWorld() const;
    void   getToWorld(Matrix& result) const;

    // ---- bounding volume in the parent's frame (the node's own core included).
    const BoxVolume& getVolume() const;
    const BoxVolume& getVolume(bool update) const;
    void             getWorldVolume(BoxVolume& result) const;
    void             updateVolume();
    // Invalidates this node's volume and its ancestors'.
    void invalidateVolume();

    void dump(UInt32 uiIndent = 0, const BitVector bvFlags = 0) const override;

  protected:
    friend class FieldContainer;
    friend class NodeBase;

    Node();
    Node(const Node& source);
    ~Node() override;

    void onFieldsEdited(ConstFieldMaskArg whichField) override;

  private:
    bool canAdopt(Node* child) const;
};

// Copies of a subtree. deepCloneTree copies nodes and cores (and everything they point
// to, unless its type is shared or ignored); cloneTree copies the nodes and shares the
// cores. Attachments (names) are copied.
OSG_SYSTEM_DLLMAPPING NodeTransitPtr deepCloneTree(const Node*                                   rootNode,
                                                   const std::vector<const FieldContainerType*>& shareTypes     = {},
                                                   const std::vector<const FieldContainerType*>& ignoreTypes    = {},
                                                   const std::vector<UInt16>&                    shareGroupIds  = {},
                                                   const std::vector<UInt16>&                    ignoreGroupIds = {});
OSG_SYSTEM_DLLMAPPING NodeTransitPtr cloneTree(const Node*                                   rootNode,
                                               const std::vector<const FieldContainerType*>& cloneTypes  = {},
                                               const std::vector<const FieldContainerType*>& ignoreTypes = {});

} // namespace OSG
