/*
 * Builds the two-pass see-through material and puts plain colours on material groups.
 * makeXRayMaterial works on copies only, while setDiffuseMaterial finds the group and takes its
 * material from NodeMaking::diffuseMaterial, which in turn comes back to makeXRayMaterial for the
 * see-through form.
 */
#include "OSGUMaterials.h"

#include "Logger.h"
#include "OSGChunkMaterial.h"
#include "OSGDeepClone.h"
#include "OSGDepthChunk.h"
#include "OSGMaterialGroup.h"
#include "OSGPolygonChunk.h"
#include "OSGUNodeMaking.h"

namespace OSGU {

namespace {

// A deep copy of the material as a chunk material; null when the copy is not one.
OSG::ChunkMaterialRecPtr chunkMaterialCopy(OSG::Material* material)
{
    // The copy is held before the cast, so it is released when it turns out not to be a chunk
    // material.
    OSG::FieldContainerRecPtr copy(OSG::deepClone(material));
    return OSG::ChunkMaterialRecPtr(dynamic_cast<OSG::ChunkMaterial*>(copy.get()));
}

OSG::MaterialGroup* materialGroupOf(OSG::Node* node)
{
    if (!node)
        return nullptr;
    if (OSG::MaterialGroup* group = dynamic_cast<OSG::MaterialGroup*>(node->getCore()))
        return group;
    if (node->getNChildren() > 0 && node->getChild(0))
        return dynamic_cast<OSG::MaterialGroup*>(node->getChild(0)->getCore());
    return nullptr;
}

} // namespace

OSG::MultiPassMaterialTransitPtr makeXRayMaterial(OSG::Material* material)
{
    // Two copies are needed because each pass gets its own depth chunk; a shared one would give
    // both passes the same depth test.
    OSG::ChunkMaterialRecPtr stippled = material ? chunkMaterialCopy(material) : nullptr;
    OSG::ChunkMaterialRecPtr depthTested = material ? chunkMaterialCopy(material) : nullptr;
    if (!stippled || !depthTested) {
        VLOG_ERROR << "OSGU::makeXRayMaterial: The material is missing or not a chunk material.";
        return OSG::MultiPassMaterialTransitPtr();
    }

    OSG::MultiPassMaterialRecPtr result = OSG::MultiPassMaterial::create();

    result->addMaterial(stippled);
    OSG::DepthChunkRecPtr always = OSG::DepthChunk::create();
    stippled->addChunk(always, -2);
    always->setFunc(GL_ALWAYS);
    OSG::PolygonChunkRecPtr stipple = OSG::PolygonChunk::create();
    stippled->addChunk(stipple, -2);
    OSG::MFInt32* rows = stipple->editMFStipple();
    rows->reserve(32);
    // 0xAA is 10101010 in binary and 0x55 is 01010101, so each row is shifted one pixel against
    // the row before. OpenGL's polygon stipple is 32 rows of 32 bits, hence 32 entries.
    for (int row = 0; row < 32; ++row)
        rows->push_back(static_cast<OSG::Int32>(row % 2 == 0 ? 0xAAAAAAAAu : 0x55555555u));

    result->addMaterial(depthTested);
    OSG::DepthChunkRecPtr lessEqual = OSG::DepthChunk::create();
    depthTested->addChunk(lessEqual, -2);
    // Less-or-equal also passes fragments whose depth equals the stored one, as happens where the
    // same surface has already been drawn by the first pass.
    lessEqual->setFunc(GL_LEQUAL);
    lessEqual->setReadOnly(false);

    return OSG::MultiPassMaterialTransitPtr(result);
}

void setDiffuseMaterial(OSG::NodeRecPtr node, const OSG::Color3f& diffuse, bool xray)
{
    OSG::MaterialGroup* group = materialGroupOf(node);
    if (!group)
        return;
    // The group gets a new material rather than a changed one, so other users of the old material
    // keep their colour.
    OSG::MaterialRecPtr material = NodeMaking::diffuseMaterial(diffuse, xray);
    group->setMaterial(material);
}

} // namespace OSGU
