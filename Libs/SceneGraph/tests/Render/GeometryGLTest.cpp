// Geometry through the render action: multi-indexed data de-indexed, edits drawn at
// the next frame, the default material, multi-pass materials, frustum culling, the
// statistics the action fills, and the light-engine hooks around a light's subtree.
#include "GLTestScenes.h"
#include "GLTestSupport.h"
#include "OSGProbeLightEngine.h"

#include "OSGDepthChunk.h"
#include "OSGDirectionalLight.h"
#include "OSGDrawable.h"
#include "OSGMultiPassMaterial.h"
#include "OSGSimpleMaterial.h"
#include "OSGTextureObjChunk.h"
#include "SceneGraphLogCapture.h"

using namespace OSG;
using namespace OSGTest;

namespace
{

Int32 statValue(StatCollector& stats, StatElemDesc<StatIntElem>& desc)
{
    return stats.getElem(desc)->get();
}

class GeometryGLTest : public RenderFixture
{};

TEST_F(GeometryGLTest, MultiIndexedGeometryIsDrawnThroughEachSlotsIndex)
{
    // Positions through their own index, colours through one that picks colour 1
    // (green) for every corner; read through the positions' index, corner 0 would be red.
    GeometryRecPtr           geo    = makeQuadGeo(-1.f, -1.f, 1.f, 1.f);
    GeoColor3fPropertyRecPtr colors = GeoColor3fProperty::create();
    colors->push_back(Color3f(1.f, 0.f, 0.f));
    colors->push_back(Color3f(0.f, 1.f, 0.f));
    GeoUInt32PropertyRecPtr colorIndex = GeoUInt32Property::create();
    for(int i = 0; i < 4; ++i)
        colorIndex->push_back(UInt32(1));
    geo->setColors(colors);
    geo->setIndex(colorIndex, Geometry::ColorsIndex);
    SimpleMaterialRecPtr mat = unlitMaterial(Color3f(1.f, 1.f, 1.f));
    geo->setMaterial(mat);
    root->addChild(makeNodeWith(geo.get()));
    render();
    EXPECT_TRUE(pixelIs(19, 19, 0, 255, 0));
    EXPECT_TRUE(pixelIs(45, 45, 0, 255, 0));

    // An index past the colours' end draws without reading past the data (that corner
    // gets no colour).
    colorIndex->setValue(UInt32(7), 0);
    render();
    const RGBA px = readPixel(45, 45);
    EXPECT_EQ(px[0], 0);
    EXPECT_GT(px[1], 200);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A file can put any property into any slot. Colours and normals of two components are
// refused by OpenGL's arrays, which then keep a stale pointer or read past the buffer: the
// slot is left out with a warning and the rest is drawn.
TEST_F(GeometryGLTest, APropertyOpenGLCannotTakeInItsSlotIsLeftOut)
{
    GeometryRecPtr         geo  = makeQuadGeo(-1.f, -1.f, 1.f, 1.f);
    GeoVec2fPropertyRecPtr flat = GeoVec2fProperty::create();
    for(int i = 0; i < 4; ++i)
        flat->push_back(Vec2f(1.f, 0.f));
    geo->setColors(flat);
    geo->setNormals(flat);
    geo->setSecondaryColors(flat);
    geo->setMaterial(SimpleMaterialRecPtr(unlitMaterial(Color3f(0.f, 0.f, 1.f))));
    root->addChild(makeNodeWith(geo.get()));
    SceneGraphLogCapture log(LOG_WARNING);
    render();
    render();
    EXPECT_TRUE(pixelIs(32, 32, 0, 0, 255));
    // Once per slot, not per frame.
    EXPECT_EQ(log.count("which OpenGL cannot take there"), 3u);
    for(const char* slot : {"in slot 2,", "in slot 3,", "in slot 4,"})
        EXPECT_TRUE(log.warned(std::string("2 components of type GL_FLOAT ") + slot)) << slot;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GeometryGLTest, EditsAreDrawnAtTheNextFrameAndAGeometryWithoutMaterialGetsTheDefault)
{
    GeometryRecPtr       geo = makeQuadGeo(-1.f, -1.f, 0.f, 0.f);
    SimpleMaterialRecPtr mat = unlitMaterial(Color3f(1.f, 0.f, 0.f));
    geo->setMaterial(mat);
    root->addChild(makeNodeWith(geo.get()));
    render();
    EXPECT_TRUE(pixelIs(24, 24, 255, 0, 0));
    EXPECT_FALSE(pixelIs(40, 40, 255, 0, 0));

    // Move the quad to the upper right.
    GeoVectorProperty* pos = geo->getPositions();
    for(UInt32 i = 0; i < 4; ++i)
        pos->setValue(pos->getValue<Pnt3f>(i) + Vec3f(1.f, 1.f, 0.f), i);
    render();
    EXPECT_TRUE(pixelIs(40, 40, 255, 0, 0));
    EXPECT_TRUE(pixelIs(24, 24, 51, 51, 51));

    // Default material: lit grey, dark without a light, but drawn.
    geo->setMaterial(nullptr);
    render();
    EXPECT_FALSE(pixelIs(40, 40, 51, 51, 51, 2));
    EXPECT_FALSE(pixelIs(40, 40, 255, 0, 0));
}

TEST_F(GeometryGLTest, MultiPassMaterialsDrawEveryPassInOrder)
{
    // Pass 1 red, pass 2 green drawn over it at the same depth.
    MultiPassMaterialRecPtr passes = MultiPassMaterial::create();
    SimpleMaterialRecPtr    red = unlitMaterial(Color3f(1.f, 0.f, 0.f)), green = unlitMaterial(Color3f(0.f, 1.f, 0.f));
    passes->addMaterial(red);
    passes->addMaterial(green);
    GeometryRecPtr geo = makeQuadGeo(-1.f, -1.f, 1.f, 1.f);
    geo->setMaterial(passes);
    root->addChild(makeNodeWith(geo.get()));
    StatCollector stats;
    action->setStatCollector(&stats);
    render();
    action->setStatCollector(nullptr);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_EQ(statValue(stats, Drawable::statNDrawables), 2);
}

TEST_F(GeometryGLTest, TheActionFillsItsStatisticsAndCullsWhatIsOutOfView)
{
    GeometryRecPtr       geo = makeQuadGeo(-1.f, -1.f, 1.f, 1.f);
    SimpleMaterialRecPtr mat = unlitMaterial(Color3f(1.f, 0.f, 0.f));
    geo->setMaterial(mat);
    root->addChild(makeNodeWith(geo.get()));
    NodeRecPtr      far   = makeNodeWith(geo.get());
    TransformRecPtr shift = Transform::create();
    Matrix          m;
    m.setTranslate(50.f, 0.f, 0.f);
    shift->setMatrix(m);
    NodeRecPtr shifted = makeNodeWith(shift.get());
    shifted->addChild(far);
    root->addChild(shifted);

    StatCollector stats;
    action->setStatCollector(&stats);
    render();
    EXPECT_EQ(statValue(stats, Drawable::statNDrawables), 1) << "the shifted quad is out of view";
    EXPECT_EQ(statValue(stats, Drawable::statNTriangles), 2);
    EXPECT_EQ(statValue(stats, Drawable::statNVertices), 4);
    EXPECT_GE(statValue(stats, RenderAction::statNStates), 1);
    EXPECT_EQ(statValue(stats, RenderAction::statNPartitions), 1);
    EXPECT_GT(stats.getElem(RenderAction::statDrawTime)->getTime(), 0.0);
    EXPECT_GT(stats.getElem(RenderAction::statTravTime)->getTime(), 0.0);

    action->setFrustumCulling(false);
    render();
    EXPECT_EQ(statValue(stats, Drawable::statNDrawables), 2);
    action->setStatCollector(nullptr);
}

TEST_F(GeometryGLTest, LightEnginesRunAroundTheLightsSubtreeAndTheirPartitionsComeFirst)
{
    ProbeLightEngine::calls.clear();
    ProbeLightEngineRecPtr engine = ProbeLightEngine::create();
    DirectionalLightRecPtr light  = DirectionalLight::create();
    light->setLightEngine(engine);
    NodeRecPtr lightNode = makeNodeWith(light.get());
    root->addChild(lightNode);
    render();
    EXPECT_EQ(ProbeLightEngine::calls, (std::vector<std::string>{"enter", "leave", "shadow map drawn"}));

    // A disabled engine is left alone.
    ProbeLightEngine::calls.clear();
    engine->setEnabled(false);
    render();
    EXPECT_TRUE(ProbeLightEngine::calls.empty());
}

} // namespace
