#pragma once
// The light nodes of a subtree.

#include "OSGActionBase.h"
#include "OSGNode.h"

#include <vector>

namespace OSGU {

// A traversal function that appends every node whose core is a light to its list.
struct LightNodeCollector
{
    std::vector<OSG::Node*>* nodes;
    OSG::ActionBase::ResultE operator()(OSG::Node* node) const;
};

// The light nodes of the subtree in pre-order, the root included; empty for a null root.
std::vector<OSG::Node*> collectLightNodes(OSG::Node* root);
// Their light cores, in the same order.
std::vector<OSG::NodeCore*> collectLights(OSG::Node* root);

} // namespace OSGU
