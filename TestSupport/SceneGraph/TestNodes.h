// Nodes around cores for the tests' scenes, optionally named and hung under a parent.
#pragma once

#include "OSGGroup.h"
#include "OSGName.h"
#include "OSGNode.h"

#include <string>

namespace OSGTest
{

// A new node around the core, handed over to the caller.
template <class CoreT> OSG::NodeTransitPtr makeNodeWith(CoreT* core)
{
    OSG::NodeTransitPtr node = OSG::Node::create();
    node->setCore(core);
    return node;
}

// A new node with the core, named when a name is given, appended to the parent when one
// is given.
inline OSG::NodeRecPtr makeNode(const OSG::NodeCoreRecPtr& core, const OSG::Char8* name = nullptr,
                                OSG::Node* parent = nullptr)
{
    OSG::NodeRecPtr node = OSG::Node::create();
    node->setCore(core);
    if(name != nullptr)
        OSG::setName(node, name);
    if(parent != nullptr)
        parent->addChild(node);
    return node;
}

// A new node with a group core, named, appended to the parent when one is given.
inline OSG::NodeRecPtr makeNamedGroup(const std::string& name, OSG::Node* parent = nullptr)
{
    return makeNode(OSG::GroupRecPtr(OSG::Group::create()), name.c_str(), parent);
}

// The skeleton of a scene as a scene model saves it: FILE_ROOT holding SCENE (with BEACONS
// and CAMERAS) and PLUGIN_DATA.
struct ModelLayout
{
    OSG::NodeRecPtr root    = makeNamedGroup("FILE_ROOT");
    OSG::NodeRecPtr scene   = makeNamedGroup("SCENE", root);
    OSG::NodeRecPtr beacons = makeNamedGroup("BEACONS", scene);
    OSG::NodeRecPtr cameras = makeNamedGroup("CAMERAS", scene);
    OSG::NodeRecPtr data    = makeNamedGroup("PLUGIN_DATA", root);
};

} // namespace OSGTest
