/*
 * Walks a subtree with a collecting functor and returns raw pointers, which do not keep the nodes
 * or cores alive.
 */
#include "OSGULightCollection.h"

#include "OSGLight.h"
#include "OSGTraverse.h"

namespace OSGU {

OSG::ActionBase::ResultE LightNodeCollector::operator()(OSG::Node* node) const
{
    const OSG::NodeCore* core = node ? node->getCore() : nullptr;
    // The derived-type test accepts every kind of light.
    if (core && core->getType().isDerivedFrom(OSG::Light::getClassType()))
        nodes->push_back(node);
    return OSG::ActionBase::Continue;
}

std::vector<OSG::Node*> collectLightNodes(OSG::Node* root)
{
    std::vector<OSG::Node*> nodes;
    // The functor is copied, so it carries a pointer to the list, which must outlive the
    // traversal.
    if (root)
        OSG::traverse(root, OSG::TraverseEnterFunctor(LightNodeCollector{&nodes}));
    return nodes;
}

std::vector<OSG::NodeCore*> collectLights(OSG::Node* root)
{
    std::vector<OSG::NodeCore*> cores;
    for (OSG::Node* node : collectLightNodes(root))
        cores.push_back(node->getCore());
    return cores;
}

} // namespace OSGU
