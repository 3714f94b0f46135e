/*
 * Builds a small scene graph for a text label from the bottom up: the plane, the material group
 * above it and the transform on top. The text is laid out and rasterised into an image first,
 * which then becomes the texture of the material's second pass. The caller receives the top node,
 * which holds the rest through its child links.
 */
#include "OSGUTextLabel.h"

#include "Logger.h"
#include "OSGDeepClone.h"
#include "OSGMaterialGroup.h"
#include "OSGMultiPassMaterial.h"
#include "OSGPolygonChunk.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleTexturedMaterial.h"
#include "OSGTextLayoutParam.h"
#include "OSGTextLayoutResult.h"
#include "OSGTextPixmapFace.h"
#include "OSGTransform.h"

namespace OSGU {

namespace {

void cullBackFaces(OSG::ChunkMaterial* material)
{
    OSG::PolygonChunkRecPtr polygon = OSG::PolygonChunk::create();
    polygon->setCullFace(GL_BACK);
    material->addChunk(polygon, -2);
}

// The text drawn white on a transparent background; null when no font can be had.
OSG::ImageTransitPtr makeTextImage(const std::string& text)
{
    OSG::TextPixmapFaceRefPtr face = OSG::TextPixmapFace::create("Frutiger", OSG::TextFace::STYLE_PLAIN, 32);
    if (!face)
        return OSG::ImageTransitPtr();
    OSG::TextLayoutParam layoutParam;
    layoutParam.setMajorAlignment(OSG::TextLayoutParam::ALIGN_MIDDLE);
    OSG::TextLayoutResult layoutResult;
    face->layout(text, layoutParam, layoutResult);
    OSG::Vec2f offset;
    return face->makeImage(layoutResult, offset, 10);
}

} // namespace

OSG::NodeTransitPtr makeTextLabelPlane(const TextLabelParams& params, bool flipped)
{
    // Written as a negated comparison so that NaN is refused too: NaN > 0 is false, whereas a test
    // for planeSize <= 0 would let it through.
    if (!(params.planeSize > 0.f)) {
        VLOG_ERROR << "OSGU::makeTextLabelPlane: The plane size " << params.planeSize << " is not positive.";
        return OSG::NodeTransitPtr();
    }
    OSG::NodeRecPtr plane = OSG::makePlane(params.planeSize, params.planeSize, 1, 1);

    OSG::MaterialGroupRecPtr group = OSG::MaterialGroup::create();
    OSG::NodeRecPtr groupNode = OSG::Node::create();
    groupNode->setCore(group);
    groupNode->addChild(plane);

    OSG::MultiPassMaterialRecPtr material = OSG::MultiPassMaterial::create();
    group->setMaterial(material);

    // The default material is shared, so it is cloned before its transparency and culling are
    // changed; editing it directly would alter other geometry that uses it.
    OSG::FieldContainerRecPtr defaultCopy(OSG::deepClone(OSG::getDefaultMaterial()));
    OSG::SimpleMaterialRecPtr base(dynamic_cast<OSG::SimpleMaterial*>(defaultCopy.get()));
    base->setTransparency(params.transparency);
    cullBackFaces(base);
    material->addMaterial(base);

    if (!params.text.empty()) {
        OSG::SimpleTexturedMaterialRecPtr textPass = OSG::SimpleTexturedMaterial::create();
        // Both passes get the same transparency, so the text fades together with the plane beneath
        // it.
        textPass->setTransparency(params.transparency);
        cullBackFaces(textPass);
        OSG::ImageRecPtr image = makeTextImage(params.text);
        if (image)
            textPass->setImage(image);
        material->addMaterial(textPass);
    }

    OSG::Matrix matrix;
    // A half turn about x maps (x, y, z) to (x, -y, -z), so the plane's +z normal becomes -z and
    // the top edge of the text moves to the bottom. Without the flip the matrix stays the
    // identity.
    if (flipped)
        matrix.setRotate(OSG::Quaternion(OSG::Vec3f(1.f, 0.f, 0.f), 3.1415927f));
    OSG::TransformRecPtr transform = OSG::Transform::create();
    transform->setMatrix(matrix);
    OSG::NodeTransitPtr result = OSG::Node::create();
    result->setCore(transform);
    result->addChild(groupNode);
    return result;
}

} // namespace OSGU
