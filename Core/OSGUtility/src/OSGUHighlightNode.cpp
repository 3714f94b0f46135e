/*
 * Builds a small subtree that draws a node twice, once under a tinting material and once as it is.
 * Both passes refer to the node through visits, so it stays where it is in its own scene.
 */
#include "OSGUHighlightNode.h"

#include "OSGDeepClone.h"
#include "OSGMaterialGroup.h"
#include "OSGPolygonChunk.h"
#include "OSGSimpleMaterial.h"
#include "OSGUNodeMaking.h"
#include "OSGVisitSubTree.h"

namespace OSGU {

namespace {

// A node has a single parent, so adding it here directly would take it out of its scene; each pass
// needs a visit of its own.
OSG::NodeTransitPtr visitNode(OSG::Node* node)
{
    OSG::VisitSubTreeRecPtr visit = OSG::VisitSubTree::create();
    visit->setSubTreeRoot(node);
    return NodeMaking::nodeWith(visit);
}

} // namespace

OSG::NodeTransitPtr makeHighlightNode(OSG::Node* node)
{
    if (!node)
        return OSG::NodeTransitPtr();
    // The default material is shared, so the colours are set on a clone.
    OSG::FieldContainerRecPtr copy(OSG::deepClone(OSG::getDefaultMaterial()));
    OSG::SimpleMaterialRecPtr material(dynamic_cast<OSG::SimpleMaterial*>(copy.get()));
    if (!material)
        material = OSG::SimpleMaterial::create();
    material->setAmbient(OSG::Color3f(0.2f, 0.03125f, 0.03125f));
    material->setDiffuse(OSG::Color3f(0.8f, 0.125f, 0.125f));
    material->setTransparency(0.5f);
    OSG::PolygonChunkRecPtr cull = OSG::PolygonChunk::create();
    // Without culling, the far walls of a closed shape would blend through the translucent front.
    cull->setCullFace(GL_BACK);
    material->addChunk(cull, -2);

    OSG::MaterialGroupRecPtr group = OSG::MaterialGroup::create();
    group->setMaterial(material);
    OSG::NodeRecPtr tinted = NodeMaking::nodeWith(group);
    tinted->addChild(visitNode(node));

    OSG::NodeTransitPtr highlight = NodeMaking::groupNode();
    highlight->addChild(tinted);
    highlight->addChild(visitNode(node));
    return highlight;
}

} // namespace OSGU
