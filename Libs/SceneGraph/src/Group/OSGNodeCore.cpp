/*
 * Gives cores neutral defaults and carries volume invalidation from a core to the nodes using it.
 * The per-node forms fall back to the plain ones, so a core overrides whichever level it needs.
 */
#include "OSGNodeCore.h"

#include "OSGNode.h"

namespace OSG
{

NodeCore::NodeCore() = default;

NodeCore::NodeCore(const NodeCore& source) : Inherited(source) {}

NodeCore::~NodeCore() = default;

void NodeCore::accumulateMatrix(Matrix&) {}

void NodeCore::adjustVolume(Volume&) {}

void NodeCore::accumulateNodeMatrix(const Node*, Matrix& result)
{
    accumulateMatrix(result);
}

void NodeCore::adjustNodeVolume(const Node*, Volume& volume)
{
    adjustVolume(volume);
}

bool NodeCore::isChildInVolume(UInt32) const
{
    return true;
}

void NodeCore::invalidateVolume()
{
    for(UInt32 i = 0; i < _mfParents.size(); ++i)
    {
        if(Node* node = getParentNode(i))
            node->invalidateVolume();
    }
}

void NodeCore::onFieldsEdited(ConstFieldMaskArg whichField)
{
    Inherited::onFieldsEdited(whichField);
    // With the default mask of 0 no edit invalidates volumes.
    if((whichField & getVolumeFieldMask()) != 0)
        invalidateVolume();
}

Node* NodeCore::getParentNode(UInt32 index) const
{
    // Gives null for an index past the end or a parent that is not a Node.
    return index < _mfParents.size() ? dynamic_cast<Node*>(_mfParents[index]) : nullptr;
}

} // namespace OSG
