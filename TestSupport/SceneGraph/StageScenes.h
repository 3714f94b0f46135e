// Scenes that hold a stage as a user builds them, for the views that show them: deferred
// shading with the programs the library ships (Media/shader), two point lights and a
// shadowed spot light over a coloured torus, sphere and floor; splatting over a point cloud
// of a sphere. Both lie before a camera at the origin looking down -z (a viewer's start
// pose), around (0, 0, -5).
#pragma once

#include "DeferredMappingPrograms.h"
#include "GLTestScenes.h"
#include "PointClouds.h"

#include "OSGAutoSplatsStage.h"
#include "OSGDeferredMappingStage.h"
#include "OSGGroup.h"
#include "OSGPointLight.h"
#include "OSGShaderShadowMapEngine.h"
#include "OSGSimpleGeometry.h"
#include "OSGSpotLight.h"
#include "OSGTransform.h"

#include <string>

namespace StagesmithTest
{

// The colours of the deferred scene's objects (unlit materials: the G-buffer takes them).
inline OSG::Color3f torusColour()
{
    return OSG::Color3f(0.9f, 0.1f, 0.1f);
}
inline OSG::Color3f sphereColour()
{
    return OSG::Color3f(0.1f, 0.2f, 0.9f);
}

// `geometry` in `colour`, placed by `matrix`.
inline OSG::NodeTransitPtr placedGeometry(OSG::Geometry* geometry, const OSG::Color3f& colour,
                                          const OSG::Matrix& matrix)
{
    using namespace OSG;
    SimpleMaterialRecPtr material = OSGTest::unlitMaterial(colour);
    geometry->setMaterial(material);
    TransformRecPtr place = Transform::create();
    place->setMatrix(matrix);
    NodeRecPtr node = OSGTest::makeNodeWith(place.get());
    node->addChild(OSGTest::makeNodeWith(geometry));
    return NodeTransitPtr(node.get());
}

// A deferred-mapping stage over a red torus at x = -1.3, a blue sphere at x = 1.3 and a grey
// floor at y = -1: an ambient light of 0.15, two white point lights in front, above the left
// and the right, and a spot light from above with a shadow map. The lights' beacon is the
// returned root.
inline OSG::NodeTransitPtr deferredLightsScene(const std::string& shaderFolder)
{
    using namespace OSG;
    GroupRecPtr group = Group::create();
    NodeRecPtr  root  = OSGTest::makeNodeWith(group.get());

    DeferredMappingStageRecPtr stage = DeferredMappingStage::create();
    setUpDeferredStage(stage, shaderFolder, Vec3f(0.15f, 0.15f, 0.15f));
    ShaderProgramChunkRecPtr lit      = deferredLightProgram(shaderFolder);
    ShaderProgramChunkRecPtr shadowed = deferredLightProgram(shaderFolder, true);
    for(const Pnt3f& at : {Pnt3f(-2.f, 2.f, -2.f), Pnt3f(2.f, 2.f, -2.f)})
    {
        PointLightRecPtr point = PointLight::create();
        point->setDiffuse(Color4f(0.6f, 0.6f, 0.6f, 1.f));
        point->setPosition(at);
        point->setBeacon(root);
        stage->pushToLights(point);
        stage->pushToLightPrograms(lit);
    }
    SpotLightRecPtr spot = SpotLight::create();
    spot->setDiffuse(Color4f(0.5f, 0.5f, 0.5f, 1.f));
    spot->setPosition(Pnt3f(0.f, 4.f, -5.f));
    spot->setDirection(Vec3f(0.f, -1.f, 0.f));
    spot->setSpotCutOff(1.f);
    spot->setBeacon(root);
    ShaderShadowMapEngineRecPtr engine = ShaderShadowMapEngine::create();
    spot->setLightEngine(engine);
    stage->pushToLights(spot);
    stage->pushToLightPrograms(shadowed);

    NodeRecPtr stageNode = OSGTest::makeNodeWith(stage.get());
    Matrix     matrix;
    matrix.setTranslate(-1.3f, 0.f, -5.f);
    GeometryRecPtr torus = makeTorusGeo(0.25f, 0.7f, 12, 24);
    stageNode->addChild(placedGeometry(torus, torusColour(), matrix));
    matrix.setTranslate(1.3f, 0.f, -5.f);
    GeometryRecPtr sphere = makeSphereGeo(3, 0.8f);
    stageNode->addChild(placedGeometry(sphere, sphereColour(), matrix));
    matrix.setTransform(Vec3f(0.f, -1.f, -5.f), Quaternion(Vec3f(1.f, 0.f, 0.f), -1.5707964f));
    GeometryRecPtr floor = makePlaneGeo(8.f, 8.f, 1, 1);
    stageNode->addChild(placedGeometry(floor, Color3f(0.7f, 0.7f, 0.7f), matrix));
    root->addChild(stageNode);
    return NodeTransitPtr(root.get());
}

// The colours of the plain models around the deferred scene's objects (unlit).
inline OSG::Color3f nearQuadColour()
{
    return OSG::Color3f(0.f, 1.f, 0.f);
}
inline OSG::Color3f nearBoxColour()
{
    return OSG::Color3f(1.f, 0.f, 0.f);
}
inline OSG::Color3f farQuadColour()
{
    return OSG::Color3f(1.f, 1.f, 0.f);
}

// Plain models for beside the deferred scene's stage, drawn by no stage: a green quad 0.75 units
// nearer than the torus over its upper half, a red box in front of its lower half, and a yellow
// quad behind the sphere, larger than the sphere's silhouette. A stage that hides what lies in
// front of its objects, or shows what lies behind them, changes their part of the picture.
inline OSG::NodeTransitPtr plainModelsAroundDeferredScene()
{
    using namespace OSG;
    GroupRecPtr group = Group::create();
    NodeRecPtr  root  = OSGTest::makeNodeWith(group.get());
    Matrix      matrix;
    matrix.setTranslate(-1.3f, 0.6f, -4.25f);
    GeometryRecPtr nearQuad = makePlaneGeo(2.2f, 0.9f, 1, 1);
    root->addChild(placedGeometry(nearQuad, nearQuadColour(), matrix));
    matrix.setTranslate(-1.3f, -0.55f, -4.3f);
    GeometryRecPtr box = makeBoxGeo(1.2f, 0.5f, 0.3f, 1, 1, 1);
    root->addChild(placedGeometry(box, nearBoxColour(), matrix));
    matrix.setTranslate(1.3f, 0.3f, -6.2f);
    GeometryRecPtr farQuad = makePlaneGeo(2.4f, 1.8f, 1, 1);
    root->addChild(placedGeometry(farQuad, farQuadColour(), matrix));
    return NodeTransitPtr(root.get());
}

// A splatting stage over an orange point cloud of a sphere of radius 1.5 at (0, 0, -5),
// `points` points on it.
inline OSG::NodeTransitPtr autoSplatsScene(const std::string& shaderFolder, int points = 6000)
{
    using namespace OSG;
    AutoSplatsStageRecPtr stage = AutoSplatsStage::create();
    stage->setShaderPath(shaderFolder);
    NodeRecPtr stageNode = OSGTest::makeNodeWith(stage.get());
    Matrix     matrix;
    matrix.setTranslate(0.f, 0.f, -5.f);
    TransformRecPtr place = Transform::create();
    place->setMatrix(matrix);
    NodeRecPtr placed = OSGTest::makeNodeWith(place.get());
    placed->addChild(makeCloudNode(spherePoints(points, 1.5f, Color3f(1.f, 0.5f, 0.f))));
    stageNode->addChild(placed);
    return NodeTransitPtr(stageNode.get());
}

} // namespace StagesmithTest
