// What the stages of the library charge to the render action's frame budget: each the passes it
// draws as configured (the action charges them before it enters the stage), and the views users
// build fit the budget whole: five colour-mapping stages over a window of 1920 x 1080, as the
// five pipelines of a view draw them, all draw.
#include "DeferredMappingPrograms.h"
#include "SceneGraphLogCapture.h"
#include "StageGLTestSupport.h"
#include "StagesmithTypesTest.h"

#include "OSGAutoSplatsStage.h"
#include "OSGColorLensStage.h"
#include "OSGColorMappingStage.h"
#include "OSGDeferredMappingStage.h"
#include "OSGFboToPointCloudStage.h"
#include "OSGFieldBounds.h"
#include "OSGFieldContainerFactory.h"
#include "OSGForwardStage.h"
#include "OSGGBufferStage.h"
#include "OSGHDRWithPostprocessingStage.h"
#include "OSGInstanceSelectorStage.h"
#include "OSGPassiveBackground.h"
#include "OSGPointLight.h"
#include "OSGPostprocessingStage.h"
#include "OSGStagesmithMedia.h"
#include "OSGTestingStage.h"

#include <cmath>
#include <functional>
#include <set>

using namespace OSG;
using namespace OSGTest;

namespace
{

const std::string CopyPassVertex = "#version 120\n"
                                   "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";
const std::string CopyPassFragment =
    "#version 120\n"
    "uniform sampler2D PostSceneColorTex;\n"
    "void main() { gl_FragColor = texture2D(PostSceneColorTex, gl_TexCoord[0].st); }\n";

class StageFrameBudgetGLTest : public StagesmithTest::StageFixture
{
  protected:
    FrameBudget& budget() { return action->getFrameBudget(); }
};

TEST_F(StageFrameBudgetGLTest, EveryStageOfTheLibraryChargesThePassesItDraws)
{
    const std::string shaders = VYR_SHADER_DIR;
    auto              post    = [](UInt32 passes) {
        PostprocessingStageRecPtr stage = PostprocessingStage::create();
        for(UInt32 i = 0; i < passes; ++i)
            stage->addPass(CopyPassVertex, CopyPassFragment, Vec2f(1.f, 1.f));
        return StageTransitPtr(stage.get());
    };
    auto splats = [&shaders](Int32 iterations, bool culling) {
        AutoSplatsStageRecPtr stage = AutoSplatsStage::create();
        stage->setShaderPath(shaders);
        stage->setMaxIterations(iterations);
        stage->setUseGridCulling(culling);
        return StageTransitPtr(stage.get());
    };
    auto deferred = [this, &shaders](int lights) {
        DeferredMappingStageRecPtr stage = DeferredMappingStage::create();
        StagesmithTest::setUpDeferredStage(stage, shaders, Vec3f(0.f, 0.f, 0.f));
        ShaderProgramChunkRecPtr program = StagesmithTest::deferredLightProgram(shaders);
        for(int i = 0; i < lights; ++i)
        {
            PointLightRecPtr light = PointLight::create();
            light->setBeacon(root);
            stage->pushToLights(light);
            stage->pushToLightPrograms(program);
        }
        return StageTransitPtr(stage.get());
    };
    struct Row
    {
        const char*                      type;
        const char*                      configuration;
        std::function<StageTransitPtr()> make;
        UInt32                           passes;
    };
    const Row rows[] = {
        // Their subtree, once.
        {"ForwardStage", "", [] { return StageTransitPtr(ForwardStage::create().get()); }, 1},
        {"TestingStage", "", [] { return StageTransitPtr(TestingStage::create().get()); }, 1},
        {"InstanceSelectorStage", "", [] { return StageTransitPtr(InstanceSelectorStage::create().get()); }, 1},
        {"GBufferStage", "into one target",
         [&shaders] {
             GBufferStageRecPtr stage = GBufferStage::create();
             stage->initDefaultShaderProgramWithPath(shaders);
             stage->addRenderTarget("VIEW_SPACE_NORMAL", "", 0);
             return StageTransitPtr(stage.get());
         },
         1},
        {"ColorLensStage", "into one target",
         [&shaders] {
             ColorLensStageRecPtr stage = ColorLensStage::create();
             stage->setDefaultShaderProgramPath(shaders);
             stage->addRenderTarget(ColorLensStage::RenderTarget::create("COLOR", "", 0));
             return StageTransitPtr(stage.get());
         },
         1},
        {"FboToPointCloudStage", "",
         [] {
             FboToPointCloudStageRecPtr stage = FboToPointCloudStage::create();
             stage->setDefaultShaderProgramPath(stagesmithShaderFolder());
             return StageTransitPtr(stage.get());
         },
         1},
        // The scene, then each pass, as many as the stage keeps.
        {"PostprocessingStage", "without passes", [&] { return post(0); }, 1},
        {"PostprocessingStage", "of 2 passes", [&] { return post(2); }, 3},
        {"PostprocessingStage", "of the most passes", [&] { return post(FieldBounds::MaxPassesPerStage); },
         1 + FieldBounds::MaxPassesPerStage},
        {"PostprocessingStage", "of more passes than it keeps",
         [&] { return post(FieldBounds::MaxPassesPerStage + 8); }, 1 + FieldBounds::MaxPassesPerStage},
        // The scene twice (colour, G-buffer), shrinking, two blurs, the tone mapping.
        {"HDRWithPostprocessingStage", "",
         [&shaders] {
             HDRWithPostprocessingStageRecPtr stage = HDRWithPostprocessingStage::create();
             stage->setShaderPath(shaders);
             return StageTransitPtr(stage.get());
         },
         6},
        // The scene, the G-buffer, the colour mapping, the final pass.
        {"ColorMappingStage", "",
         [&shaders] {
             ColorMappingStageRecPtr stage = ColorMappingStage::create();
             stage->setShaderPath(shaders);
             return StageTransitPtr(stage.get());
         },
         4},
        // Projection, binning, radius estimation, the splat sequence (two passes an iteration
        // and four), twice with culling and its two passes between, attributes, normalisation,
        // compositing.
        {"AutoSplatsStage", "of 7 iterations", [&] { return splats(7, false); }, 24},
        {"AutoSplatsStage", "of 16 iterations with grid culling", [&] { return splats(16, true); }, 80},
        {"AutoSplatsStage", "of more iterations than it draws", [&] { return splats(1000, true); }, 80},
        // The G-buffer, the ambient light, one pass per light.
        {"DeferredMappingStage", "without lights", [&] { return deferred(0); }, 2},
        {"DeferredMappingStage", "with 3 lights", [&] { return deferred(3); }, 5},
    };

    std::set<std::string> typesWithRows;
    for(const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.type) + " " + row.configuration);
        typesWithRows.insert(row.type);
        StageRecPtr stage = row.make();
        ASSERT_EQ(stage->getType().getName(), row.type);
        NodeRecPtr node = makeNodeWith(stage.get());
        node->addChild(makeUnlitQuad(Color3f(0.f, 1.f, 0.f), -1.f, -1.f, 1.f, 1.f));
        node->addChild(makeNodeWith(
            GeometryRecPtr(makePrimitiveGeo(GL_POINTS, {Pnt3f(-0.5f, -0.5f, 0.1f), Pnt3f(0.5f, 0.5f, 0.1f)})).get()));
        root->addChild(node);
        SceneGraphLogCapture quiet; // the bounds of passes and iterations warn
        render();
        EXPECT_EQ(stage->getFramePasses(action), row.passes);
        EXPECT_EQ(budget().getSpent(FrameBudget::Passes), row.passes) << "charged before the stage was entered";
        root->subChild(node);
        commitChanges();
    }
    for(const StagesmithTest::TypeRow& type : StagesmithTest::stagesmithTypes())
    {
        const FieldContainerType* registered = FieldContainerFactory::the()->findType(type.name);
        ASSERT_NE(registered, nullptr) << type.name;
        if(registered->isDerivedFrom(Stage::getClassType()) && !registered->isAbstract())
        {
            EXPECT_EQ(typesWithRows.count(type.name), 1u) << type.name << " has no row";
        }
    }
}

// Half the height of the view at z = 0 for the fixture's camera (z = 5, 45 degrees), and half
// its width over a window of 1920 x 1080.
const float HalfHeight = 5.f * std::tan(0.3926991f);
const float HalfWidth  = HalfHeight * 1920.f / 1080.f;

// A one-dimensional map from blue (0) to red (1), linearly filtered.
TextureObjChunkTransitPtr blueToRed()
{
    const UInt8 texels[] = {0, 0, 255, 255, 0, 0};
    ImageRecPtr image    = Image::create();
    image->set(Image::OSG_RGB_PF, 2, 1, 1, 1, 1, 0.0, texels);
    TextureObjChunkTransitPtr map = TextureObjChunk::create();
    map->setImage(image);
    map->setMinFilter(GL_LINEAR);
    map->setMagFilter(GL_LINEAR);
    return map;
}

// Five colour-mapping stages (142 MiB of targets each at 1920 x 1080: 712 MiB together, past the
// 320 bytes a pixel the budget once had), each the only stage of a viewport over the whole window
// as a view's pipelines are: the first clears, the later ones draw over what the earlier drew.
// Each maps position x across the window from blue to red over a green quad in its fifth of the
// window: a stage that is skipped leaves its fifth green, or grey.
TEST_F(StageFrameBudgetGLTest, FiveColourMappingStagesOverAWindowOf1920x1080AllDraw)
{
    window->resize(1920, 1080);
    TextureObjChunkRecPtr   map     = blueToRed();
    PassiveBackgroundRecPtr passive = PassiveBackground::create();
    passive->setClearFrameBufferObject(true);
    const int Stages = 5;
    for(int i = 0; i < Stages; ++i)
    {
        ColorMappingStageRecPtr stage = ColorMappingStage::create();
        stage->setShaderPath(VYR_SHADER_DIR);
        stage->setColorMapTexture(map);
        stage->editSFColorMappedAttribute()->setValue("Position");
        stage->editSFColorMappedComponent()->setValue("x");
        stage->setColorMappingMin(-HalfWidth);
        stage->setInvColorMappingSpan(1.f / (2.f * HalfWidth));
        NodeRecPtr  node  = makeNodeWith(stage.get());
        const float left  = -HalfWidth + 2.f * HalfWidth * float(i) / Stages;
        const float right = -HalfWidth + 2.f * HalfWidth * float(i + 1) / Stages;
        node->addChild(makeUnlitQuad(Color3f(0.f, 1.f, 0.f), left, -HalfHeight, right, HalfHeight));
        ViewportRecPtr port = i == 0 ? viewport : ViewportRecPtr(Viewport::create());
        if(i > 0)
        {
            port->setCamera(camera);
            port->setBackground(passive);
            window->addPort(port);
        }
        port->setRoot(node);
    }
    // One budget frame for all viewports, as the view draws its pipelines.
    action->setResetFrameBudget(false);
    budget().startFrame();
    SceneGraphLogCapture log(LOG_WARNING);
    render();

    EXPECT_TRUE(log.pieces().empty()) << ::testing::PrintToString(log.pieces());
    EXPECT_EQ(budget().getSpent(FrameBudget::Passes), UInt64(4 * Stages));
    EXPECT_GT(budget().getSpent(FrameBudget::TargetBytes), UInt64(1920) * 1080 * 320) << "what the budget once had";
    for(int i = 0; i < Stages; ++i)
    {
        const int   x = (2 * i + 1) * 1920 / (2 * Stages);
        const float t = (float(x) + 0.5f) / 1920.f;
        EXPECT_TRUE(pixelIs(x, 540, int(std::lround(255.f * t)), 0, int(std::lround(255.f * (1.f - t))), 6))
            << "stage " << i;
    }
}

} // namespace
