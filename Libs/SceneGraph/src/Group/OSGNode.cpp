/*
 * Maintains the tree links, world matrices and cached volumes of scene nodes. Adding, inserting
 * and replacing first pass canAdopt, then detach the child from its old parent before linking it
 * here. World matrices are built by recursion up to the root, and volumes by recursion down
 * through the children. Edits of the children or the core mark the cached volume invalid up the
 * parent chain, and the next getVolume rebuilds it.
 */
#include "OSGNode.h"

#include "OSGLog.h"
#include "OSGName.h"

namespace OSG
{

Node::Node() = default;

Node::Node(const Node& source) : Inherited(source) {}

Node::~Node() = default;

void Node::setCore(NodeCore* const core)
{
    NodeBase::setCore(core);
}

Node* Node::getChild(UInt32 childIndex) const
{
    return childIndex < _mfChildren.size() ? _mfChildren[childIndex] : nullptr;
}

bool Node::canAdopt(Node* child) const
{
    // Walks from this node up to the root. Meeting the child on the way means the link would close
    // a cycle, and the recursions over parents and children would then never end.
    if(child == nullptr)
        return false;
    for(const Node* n = this; n != nullptr; n = n->getParent())
    {
        if(n == child)
        {
            SWARNING << "Node::addChild: a node cannot become a child of itself or of one of its "
                        "descendants."
                     << std::endl;
            return false;
        }
    }
    return true;
}

void Node::addChild(Node* const child)
{
    if(!canAdopt(child))
        return;
    // The old parent may hold the last reference, so this one keeps the child alive between
    // removal and insertion. A node that is already a child here moves to the end.
    NodeRecPtr keep(child);
    if(Node* oldParent = child->getParent())
        oldParent->subChild(child);
    pushToChildren(child);
}

void Node::insertChild(UInt32 childIndex, Node* const child)
{
    if(!canAdopt(child))
        return;
    NodeRecPtr keep(child);
    if(Node* oldParent = child->getParent())
    {
        // Removing it from this node shifts the later children.
        Int32 oldIndex = (oldParent == this) ? findChild(child) : -1;
        oldParent->subChild(child);
        // The index refers to the list before the removal. With children A, B, C, inserting A at 2
        // first leaves B, C and lowers the index to 1, giving B, A, C: A still lands in front of
        // C.
        if(oldIndex >= 0 && static_cast<UInt32>(oldIndex) < childIndex)
            --childIndex;
    }
    // An index past the end appends.
    if(childIndex > _mfChildren.size())
        childIndex = static_cast<UInt32>(_mfChildren.size());
    editSField(ChildrenFieldMask);
    _mfChildren.insert(childIndex, child);
}

bool Node::replaceChild(UInt32 childIndex, Node* const newChild)
{
    if(childIndex >= _mfChildren.size())
        return false;
    Node* oldChild = _mfChildren[childIndex];
    // Replacing a child by itself succeeds without an edit; going on would detach the very child
    // that is to be replaced.
    if(newChild == oldChild)
        return true;
    if(!canAdopt(newChild))
        return false;
    NodeRecPtr keep(newChild);
    if(Node* oldParent = newChild->getParent())
    {
        Int32 oldIndex = (oldParent == this) ? findChild(newChild) : -1;
        oldParent->subChild(newChild);
        // Moving a sibling shortens the list. With A, B, C, replacing index 2 by A leaves B, C, so
        // the target C is now at index 1 and the result is B, A.
        if(oldIndex >= 0 && static_cast<UInt32>(oldIndex) < childIndex)
            --childIndex;
    }
    editSField(ChildrenFieldMask);
    _mfChildren.replace(childIndex, newChild);
    return true;
}

bool Node::replaceChildBy(Node* const oldChild, Node* const newChild)
{
    Int32 index = findChild(oldChild);
    if(index < 0)
        return false;
    return replaceChild(static_cast<UInt32>(index), newChild);
}

void Node::subChild(Node* const child)
{
    Int32 index = findChild(child);
    if(index >= 0)
        removeFromChildren(static_cast<UInt32>(index));
}

void Node::subChild(UInt32 childIndex)
{
    removeFromChildren(childIndex);
}

void Node::clearChildren()
{
    if(!_mfChildren.empty())
        NodeBase::clearChildren();
}

Int32 Node::findChild(Node* const child) const
{
    // Null gives -1, as a missing child does, which lets subChild and replaceChildBy treat both
    // alike.
    if(child == nullptr)
        return -1;
    return _mfChildren.findIndex(child);
}

Matrix Node::getToWorld() const
{
    Matrix result;
    getToWorld(result);
    return result;
}

void Node::getToWorld(Matrix& result) const
{
    // The parent fills in its matrix before this node's core is applied, so for root R, parent P
    // and node N the result is R * P * N. A node without a core leaves the parent's matrix as it
    // is.
    if(Node* parent = getParent())
        parent->getToWorld(result);
    else
        result.setIdentity();
    if(NodeCore* core = getCore())
        core->accumulateNodeMatrix(this, result);
}

const BoxVolume& Node::getVolume() const
{
    return getVolume(true);
}

const BoxVolume& Node::getVolume(bool update) const
{
    // The cast lets a const query fill the cache. With update false the returned volume may be
    // invalid.
    if(update && !_sfVolume.getValue().isValid())
        const_cast<Node*>(this)->updateVolume();
    return _sfVolume.getValue();
}

void Node::getWorldVolume(BoxVolume& result) const
{
    result = getVolume();
    // The volume already includes this node's own core, so the parent's world matrix is applied;
    // using this node's would count its transformation twice.
    if(Node* parent = getParent())
        result.transform(parent->getToWorld());
}

// The volume is a cache of the subtree, not scene data: updating or invalidating it
// records no change.
void Node::updateVolume()
{
    if(_sfVolume.getValue().isValid())
        return;
    BoxVolume volume;
    volume.setEmpty();
    NodeCore* core = getCore();
    for(UInt32 i = 0; i < _mfChildren.size(); ++i)
    {
        Node* child = _mfChildren[i];
        if(child == nullptr || (core != nullptr && !core->isChildInVolume(i)))
            continue;
        child->updateVolume();
        volume.extendBy(child->getVolume(false));
    }
    // The core comes after the children because it may transform their combined volume as well as
    // add its own extent.
    if(core != nullptr)
        core->adjustNodeVolume(this, volume);
    // Marked valid last, so a childless node without a core also caches its empty volume and is
    // not computed again.
    volume.setValid(true);
    _sfVolume.setValue(volume);
}

void Node::invalidateVolume()
{
    // Ancestors of an invalid node are invalid already.
    for(Node* n = this; n != nullptr; n = n->getParent())
    {
        BoxVolume& volume = n->_sfVolume.getValue();
        if(!volume.isValid())
            break;
        volume.setValid(false);
    }
}

void Node::onFieldsEdited(ConstFieldMaskArg whichField)
{
    Inherited::onFieldsEdited(whichField);
    if((whichField & (ChildrenFieldMask | CoreFieldMask)) != 0)
        invalidateVolume();
}

void Node::dump(UInt32 uiIndent, const BitVector bvFlags) const
{
    std::string  indent(uiIndent, ' ');
    const Char8* name = OSG::getName(const_cast<Node*>(this));
    SLOG << indent << "Node " << (name != nullptr ? name : "") << " core "
         << (getCore() != nullptr ? getCore()->getType().getCName() : "none") << " mask 0x" << std::hex << getTravMask()
         << std::dec << std::endl;
    for(UInt32 i = 0; i < getNChildren(); ++i)
    {
        if(Node* child = getChild(i))
            child->dump(uiIndent + 2, bvFlags);
    }
}

} // namespace OSG
