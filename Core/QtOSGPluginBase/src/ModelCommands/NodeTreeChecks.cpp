#include "NodeTreeChecks.h"

namespace MODCMD {

bool isSelfOrAncestor(const OSG::Node* node, const OSG::Node* other)
{
    for (const OSG::Node* current = other; current; current = current->getParent())
        if (current == node)
            return true;
    return false;
}

void insertChildAt(OSG::Node* parent, OSG::Node* child, OSG::Int32 index)
{
    if (index >= 0 && static_cast<OSG::UInt32>(index) < parent->getNChildren())
        parent->insertChild(static_cast<OSG::UInt32>(index), child);
    else
        parent->addChild(child);
}

} // namespace MODCMD
