/*
 * Finds nodes by name and empties nodes, comparing names through getNodeName.
 */
#include "OSGUNodeHelpers.h"

#include "OSGName.h"

namespace OSGU {

std::string getNodeName(OSG::AttachmentContainer* container)
{
    const OSG::Char8* name = OSG::getName(container);
    return name ? std::string(name) : std::string();
}

OSG::NodeRecPtr findNodeByName(OSG::NodeRecPtr root, const std::string& name, bool recursive)
{
    if (!root)
        return nullptr;
    for (OSG::UInt32 i = 0; i < root->getNChildren(); ++i) {
        OSG::Node* child = root->getChild(i);
        // An unnamed child reads as an empty string, so a search for an empty name finds the first
        // unnamed node.
        if (getNodeName(child) == name)
            return child;
        // The search goes depth first: a match deep below child 0 wins over child 1 itself.
        if (recursive && child->getNChildren() > 0)
            if (OSG::NodeRecPtr found = findNodeByName(child, name, true))
                return found;
    }
    return nullptr;
}

OSG::UInt32 removeAllChildren(OSG::NodeRecPtr node)
{
    if (!node)
        return 0;
    const OSG::UInt32 count = node->getNChildren();
    // Going from the end keeps the indices of the remaining children unchanged.
    for (OSG::UInt32 i = count; i > 0; --i)
        node->subChild(i - 1);
    return count;
}

} // namespace OSGU
