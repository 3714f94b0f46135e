/*
 * Makes diffuse materials and group nodes that carry them, with makeXRayMaterial supplying the
 * see-through form.
 */
#include "OSGUNodeMaking.h"

#include "OSGMaterialGroup.h"
#include "OSGSimpleMaterial.h"
#include "OSGUMaterials.h"

namespace OSGU {
namespace NodeMaking {

OSG::MaterialTransitPtr diffuseMaterial(const OSG::Color3f& color, bool xray)
{
    OSG::SimpleMaterialRecPtr material = OSG::SimpleMaterial::create();
    material->setDiffuse(color);
    // The two-pass form holds deep copies, so the simple material made here is not part of the
    // result and goes away on return.
    if (xray)
        return OSG::MaterialTransitPtr(makeXRayMaterial(material));
    return OSG::MaterialTransitPtr(material);
}

OSG::NodeTransitPtr coloredGroupNode(const OSG::Color3f& color, bool xray)
{
    OSG::MaterialGroupRecPtr group = OSG::MaterialGroup::create();
    OSG::MaterialRecPtr material = diffuseMaterial(color, xray);
    group->setMaterial(material);
    return nodeWith(group);
}

} // namespace NodeMaking
} // namespace OSGU
