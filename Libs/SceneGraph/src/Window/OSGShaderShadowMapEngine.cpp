/*
 * Draws a depth map of the subtree as the light sees it, then gives the shader the texture unit
 * and the matrix from eye space to map coordinates. On enter, calcLightMatrices fits the light's
 * view to the subtree's world bounds, prepare supplies the objects that last between frames, and a
 * partition of its own draws the children with overridden state. The ordinary traversal then goes
 * on, and its programs can read the map.
 */
#include "OSGShaderShadowMapEngine.h"

#include "OSGCamera.h"
#include "OSGDirectionalLight.h"
#include "OSGFieldBounds.h"
#include "OSGImage.h"
#include "OSGLog.h"
#include "OSGMatrixUtility.h"
#include "OSGNode.h"
#include "OSGRenderAction.h"
#include "OSGShaderProgramVariables.h"
#include "OSGSpotLight.h"
#include "OSGTextureBuffer.h"

#include <algorithm>
#include <cmath>

namespace OSG
{

// Points behind the light, beside the map or beyond its far plane count as lit, since the map
// holds nothing about them. The small amount taken off the depth works with the polygon offset set
// in prepare to keep lit surfaces from shadowing themselves.
const Char8* const ShaderShadowMapEngine::ShadowFragmentSource =
    "#version 120\n"
    "uniform sampler2DShadow uShadowMap;\n"
    "uniform mat4 uShadowMatrix;\n"
    "float shadowFactor(vec3 eyePosition)\n"
    "{\n"
    "    vec4 coord = uShadowMatrix * vec4(eyePosition, 1.0);\n"
    "    if(coord.w <= 0.0)\n"
    "        return 1.0;\n"
    "    coord.xyz /= coord.w;\n"
    "    if(coord.x < 0.0 || coord.x > 1.0 || coord.y < 0.0 || coord.y > 1.0 || coord.z > 1.0)\n"
    "        return 1.0;\n"
    "    return shadow2D(uShadowMap, vec3(coord.xy, coord.z - 0.0005)).r;\n"
    "}\n";

// ftransform applies the fixed-function matrices, so the program needs no uniforms of its own for
// the light's view.
const Char8* const ShaderShadowMapEngine::DepthOnlyVertexSource =
    "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
const Char8* const ShaderShadowMapEngine::DepthOnlyFragmentSource = "#version 120\nvoid main() {}\n";

ShaderShadowMapEngine::ShaderShadowMapEngine() = default;

ShaderShadowMapEngine::ShaderShadowMapEngine(const ShaderShadowMapEngine& source) : Inherited(source) {}

ShaderShadowMapEngine::~ShaderShadowMapEngine() = default;

Int32 ShaderShadowMapEngine::getShadowTextureUnit() const
{
    if(getForceTextureUnit() <= 0)
        return DefaultTextureUnit;
    // A unit every context has.
    return boundField<Int32>(this, "forceTextureUnit", getForceTextureUnit(), 1,
                             Int32(TextureBaseChunk::NumTextureUnits) - 1);
}

namespace
{
// An up vector that is not parallel to `direction`.
Vec3f upFor(const Vec3f& direction)
{
    // The limit of 0.99 is a cosine: directions within about 8 degrees of the y axis take x as up
    // instead.
    return std::abs(direction[1]) < 0.99f * direction.length() ? Vec3f(0.f, 1.f, 0.f) : Vec3f(1.f, 0.f, 0.f);
}

bool viewingFrom(const Pnt3f& from, const Pnt3f& at, Matrix& viewing)
{
    // The look-at matrix places the viewer in the world; its inverse takes world points into the
    // viewer's space. Callers rule out a zero direction first.
    Matrix pose;
    if(!MatrixLookAt(pose, from, at, upFor(at - from)))
        return false;
    return pose.inverse(viewing);
}
} // namespace

// Works in two passes: the light's type and pose give the viewing matrix, then the box's corners
// seen through that matrix give the projection. When the result is false, viewing may already have
// been written, so neither output may be used.
bool ShaderShadowMapEngine::calcLightMatrices(Light* light, const BoxVolume& sceneWorld, Matrix& viewing,
                                              Matrix& projection)
{
    if(light == nullptr || sceneWorld.isEmpty())
        return false;
    Pnt3f min, max;
    sceneWorld.getBounds(min, max);
    const Pnt3f  center  = min + (max - min) * 0.5f;
    // Radius of the sphere around the box. The lower limit keeps the distances and margins derived
    // from it above zero when the box is a single point.
    const Real32 radius  = std::max((max - min).length() * 0.5f, 1e-3f);
    const Matrix toWorld = light->getBeaconToWorld();

    SpotLight*        spot        = dynamic_cast<SpotLight*>(light);
    DirectionalLight* directional = dynamic_cast<DirectionalLight*>(light);
    if(spot != nullptr)
    {
        Pnt3f position;
        Vec3f direction;
        toWorld.mult(spot->getPosition(), position);
        toWorld.mult(spot->getDirection(), direction);
        if(direction.length() <= 0.f || !viewingFrom(position, position + direction, viewing))
            return false;
    }
    else if(directional != nullptr)
    {
        Vec3f towards;
        toWorld.mult(directional->getDirection(), towards);
        if(towards.length() <= 0.f)
            return false;
        // The vector points from the scene to the light. Standing two radii from the centre puts
        // the whole box in front of the viewer: with radius 5 it stands 10 away and the depths lie
        // between 5 and 15.
        towards.normalize();
        if(!viewingFrom(center + towards * (2.f * radius), center, viewing))
            return false;
    }
    else
    {
        return false;
    }

    // The scene's box in the light's view: the depth range (and for a directional light
    // the extent) the map must hold, so its precision is spent on the scene.
    Pnt3f low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
    // The bits of corner choose between min and max for x, y and z: corner 5 (binary 101) takes
    // max x, min y and max z.
    for(int corner = 0; corner < 8; ++corner)
    {
        const Pnt3f p((corner & 1) ? max[0] : min[0], (corner & 2) ? max[1] : min[1], (corner & 4) ? max[2] : min[2]);
        Pnt3f q;
        viewing.mult(p, q);
        for(int i = 0; i < 3; ++i)
        {
            low[i]  = std::min(low[i], q[i]);
            high[i] = std::max(high[i], q[i]);
        }
    }
    // The light looks along -z: depth is -z.
    const Real32 farPlane = std::max(-low[2], 1e-3f) * 1.01f;
    if(spot != nullptr)
    {
        // The cone's full opening, kept where a perspective projection stays finite.
        const Real32 fov       = std::min(std::max(2.f * spot->getSpotCutOff(), 0.02f), 3.0f);
        // -high[2] is the depth of the nearest corner, negative when the box reaches behind the
        // light. Depths from 5 to 20 give far 20.2 and near 4.95; with the nearest corner at -3,
        // near becomes a hundredth of far, 0.202, because a perspective near plane must stay above
        // zero.
        const Real32 nearPlane = std::max(-high[2] * 0.99f, farPlane * 0.01f);
        return MatrixPerspective(projection, fov, 1.f, nearPlane, farPlane);
    }
    // Widens the volume a little, so that a scene that is flat as seen from the light still gets a
    // width and height above zero.
    const Real32 margin = 1e-3f * radius;
    return MatrixOrthogonal(projection, low[0] - margin, high[0] + margin, low[1] - margin, high[1] + margin,
                            std::max(-high[2] - margin, 0.f), farPlane + margin);
}

// Creates what is missing and keeps what is there, so it can run on each entry. It must come
// before runOnEnter uses the target, the overrides or the shader.
void ShaderShadowMapEngine::prepare()
{
    if(getShadowTexChunk() == nullptr)
    {
        ImageUnrecPtr image = Image::create();
        // No pixel data is passed: the image gives the texture its size and format, and rendering
        // fills the depths.
        image->set(Image::OSG_DEPTH_PF, ShadowMapSize, ShadowMapSize, 1, 1, 1, 0.0, nullptr,
                   Image::OSG_FLOAT32_IMAGEDATA, false);
        TextureObjChunkUnrecPtr texture = TextureObjChunk::create();
        texture->setImage(image);
        texture->setTarget(GL_TEXTURE_2D);
        texture->setMinFilter(GL_LINEAR);
        texture->setMagFilter(GL_LINEAR);
        texture->setWrapS(GL_CLAMP_TO_EDGE);
        texture->setWrapT(GL_CLAMP_TO_EDGE);
        // A sampler2DShadow lookup needs the compare mode: it returns the outcome of the depth
        // test instead of the depth. With GL_LEQUAL a point no farther from the light than the
        // stored depth passes as lit.
        texture->setCompareMode(GL_COMPARE_REF_TO_TEXTURE);
        texture->setCompareFunc(GL_LEQUAL);
        setShadowTexChunk(texture);
    }
    TextureObjChunk* texture = getShadowTexChunk();
    const Image*     image   = texture->getImage();
    // The map's size is its image's: at most FieldBounds::MaxTargetSide a side.
    const UInt16 width =
        image != nullptr
            ? static_cast<UInt16>(boundField<Int32>(image, "width", image->getWidth(), 1, FieldBounds::MaxTargetSide))
            : 1;
    const UInt16 height =
        image != nullptr
            ? static_cast<UInt16>(boundField<Int32>(image, "height", image->getHeight(), 1, FieldBounds::MaxTargetSide))
            : 1;

    TextureBuffer* depth = _target != nullptr ? dynamic_cast<TextureBuffer*>(_target->getDepthAttachment()) : nullptr;
    // Once shadowTexChunk holds another texture, the old target would still render into the former
    // one, so the attachment is compared and the target rebuilt.
    if(depth == nullptr || depth->getTexture() != texture)
    {
        TextureBufferUnrecPtr buffer = TextureBuffer::create();
        buffer->setTexture(texture);
        _target = FrameBufferObject::create();
        _target->setDepthAttachment(buffer);
    }
    // Checked apart from the texture, since its image can change size while the texture object
    // stays the same.
    if(_target->getWidth() != width || _target->getHeight() != height)
        _target->setSize(width, height);
    if(_clearDepth == nullptr)
        _clearDepth = DepthClearBackground::create();
    if(_depthOffset == nullptr)
    {
        // Surfaces must not shadow themselves where their depth is compared with itself.
        _depthOffset = PolygonChunk::create();
        _depthOffset->setOffsetFill(true);
        _depthOffset->setOffsetFactor(2.f);
        _depthOffset->setOffsetBias(4.f);
    }
    if(_depthOnly == nullptr)
    {
        // Only depth is written; the scene's own programs might even read this very map.
        _depthOnly = SimpleSHLChunk::create();
        _depthOnly->setVertexProgram(DepthOnlyVertexSource);
        _depthOnly->setFragmentProgram(DepthOnlyFragmentSource);
    }
    // A program that is already set is kept, and runOnEnter writes the same two uniforms to it.
    if(getShadowFragmentProgram() == nullptr)
    {
        ShaderProgramUnrecPtr shader = ShaderProgram::createFragmentShader();
        shader->setProgram(ShadowFragmentSource);
        setShadowFragmentProgram(shader);
    }
}

ActionBase::ResultE ShaderShadowMapEngine::runOnEnter(Light* pLight, RenderAction* pAction)
{
    if(pLight == nullptr || pAction == nullptr || pAction->getActNode() == nullptr)
        return ActionBase::Continue;
    Node*     scene = pAction->getActNode();
    BoxVolume sceneWorld;
    scene->getWorldVolume(sceneWorld);
    Matrix viewing, projection;
    if(!calcLightMatrices(pLight, sceneWorld, viewing, projection))
    {
        // The warning is for the light's type alone; an empty scene or a zero direction ends here
        // silently.
        if(dynamic_cast<SpotLight*>(pLight) == nullptr && dynamic_cast<DirectionalLight*>(pLight) == nullptr)
            warnOncePer(this, "ShaderShadowMapEngine: only directional and spot lights get a shadow map; the "
                              "light of type " +
                                  pLight->getType().getName() + " casts no shadow.");
        return ActionBase::Continue;
    }
    prepare();

    // The map: the subtree drawn from the light, depth only, before the partition the
    // traversal is in (and before the ones pushed after this one).
    pAction->pushPartition(RenderPartition::CopyNothing, RenderPartition::StateSorting);
    RenderPartition* partition = pAction->getActivePartition();
    partition->setRenderTarget(_target);
    partition->setWindow(pAction->getWindow());
    partition->calcViewportDimension(0.f, 0.f, 1.f, 1.f, _target->getWidth(), _target->getHeight());
    partition->setupProjection(projection, Matrix());
    partition->setupViewing(viewing);
    partition->calcFrustum();
    partition->setBackground(_clearDepth);
    // pushState and popState enclose the two overrides, so these apply to the children drawn for
    // the map and not to what follows.
    partition->pushState();
    partition->addOverride(_depthOffset->getClassId(), _depthOffset);
    partition->addOverride(_depthOnly->getClassId(), _depthOnly);
    // Visits the children a first time, for the map; returning Continue lets the ordinary
    // traversal reach them again for the image.
    pAction->recurseChildren(scene);
    pAction->useNodeList(false);
    partition->popState();
    pAction->popPartition();

    // Eye space of the viewport's camera -> light clip space -> map coordinates 0..1.
    Matrix eyeToShadow;
    // Each mult adds a factor on the right, so the one added last acts first on a point. The shift
    // and the half scale act last: clip coordinate -1 becomes -1 * 0.5 + 0.5 = 0, and 1 becomes 1.
    eyeToShadow.setTranslate(0.5f, 0.5f, 0.5f);
    Matrix half;
    half.setScale(0.5f);
    eyeToShadow.mult(half);
    eyeToShadow.mult(projection);
    eyeToShadow.mult(viewing);
    if(Camera* camera = pAction->getCamera())
    {
        // The map's partition has been popped, so this is the one the traversal was in. Its size
        // is passed on because a camera's viewing matrix may depend on it.
        RenderPartition* outer  = pAction->getActivePartition();
        const UInt32     width  = outer != nullptr ? static_cast<UInt32>(std::max(outer->getViewportWidth(), 1)) : 1;
        const UInt32     height = outer != nullptr ? static_cast<UInt32>(std::max(outer->getViewportHeight(), 1)) : 1;
        Matrix           cameraViewing, eyeToWorld;
        camera->getViewing(cameraViewing, width, height);
        if(cameraViewing.inverse(eyeToWorld))
            eyeToShadow.mult(eyeToWorld);
    }
    ShaderProgram* shader = getShadowFragmentProgram();
    shader->addUniformVariable("uShadowMap", ShaderVariable(getShadowTextureUnit()));
    setViewVariableOf(shader, "uShadowMatrix", ShaderVariable(eyeToShadow));
    return ActionBase::Continue;
}

// Nothing is left to undo, because runOnEnter pops the state and the partition it pushed.
ActionBase::ResultE ShaderShadowMapEngine::runOnLeave(Light*, RenderAction*)
{
    return ActionBase::Continue;
}

} // namespace OSG
