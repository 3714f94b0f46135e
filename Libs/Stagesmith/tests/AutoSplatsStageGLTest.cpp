// The splatting stage on the headless window: what it schedules, the stage data it
// builds and keeps, what each pass leaves in its attachments (replayed pass by pass after
// a frame), the picture (closed surfaces where plain points leave gaps, blended colours,
// both camera types) and its sound handling of missing cameras, broken programs and
// parameters outside their range.
#include "PointCloudGLTestSupport.h"
#include "SceneGraphLogCapture.h"
#include "TempDir.h"

#include "OSGAutoSplatsPassTable.h"
#include "OSGAutoSplatsStage.h"
#include "OSGChunkMaterial.h"
#include "OSGForwardStage.h"
#include "OSGFrameBufferObject.h"
#include "OSGOrthographicCamera.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGStagesmithMedia.h"
#include "OSGTextureBuffer.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace OSG;
using namespace OSGTest;
using namespace StagesmithTest;

namespace
{

// The stage's draw callbacks, so a test can replay the passes of a frame one by one and
// look at what each left behind.
class SplatsPasses : public AutoSplatsStage
{
  public:
    using AutoSplatsStage::attribute;
    using AutoSplatsStage::covarianceAccumulation;
    using AutoSplatsStage::distribution;
    using AutoSplatsStage::eigenDecomposition;
    using AutoSplatsStage::finalDistribution;
    using AutoSplatsStage::gathering;
    using AutoSplatsStage::histogramBinning;
    using AutoSplatsStage::initialRadiusEstimation;
    using AutoSplatsStage::visibility;
};

// The window is square, and its side is a multiple of 4, so bins of 4 pixels tile it exactly, 32
// by 32.
constexpr int Side       = 128;
// A pixel that still matches this grey counts as a hole, so the clouds use colours far from it.
const RGB     Background = {51, 51, 51};
// Half green reads back as 127 or 128 of 255, which is why the picture checks look for 255, 128, 0
// with some tolerance.
const Color3f Orange(1.f, 0.5f, 0.f);

// The value of a program's uniform, or NaN when it has none of that name.
float uniformValue(SimpleSHLChunk* program, const std::string& name, int component = 0)
{
    const MFShaderVariable& vars = *program->getVariables()->getMFVariables();
    for(UInt32 i = 0; i < vars.size(); ++i)
    {
        if(vars[i].getName() != name)
            continue;
        // Whole numbers and booleans are read through getInt, everything else as a row of floats.
        // Only the float branch looks at the component, which must lie inside the variable's own
        // size.
        if(vars[i].getType() == ShaderVariable::TypeInt || vars[i].getType() == ShaderVariable::TypeBool)
            return static_cast<float>(vars[i].getInt());
        return vars[i].getReals()[component];
    }
    // NaN fails equality, nearness and finiteness checks alike, so a misspelt or removed uniform
    // makes a test fail instead of passing on a default value.
    return std::nanf("");
}

// The colour depends on x alone, and a point at exactly x = 0 is blue.
Color3f redLeftBlueRight(float x, float)
{
    return x < 0.f ? Color3f(1.f, 0.f, 0.f) : Color3f(0.f, 0.f, 1.f);
}

Color3f allOrange(float, float)
{
    return Orange;
}

// Puts a splatting stage under the root of the render fixture and gives the tests access to the
// data that stage keeps in the render action. Tests set a cloud, render, and then read
// attachments, uniforms or pixels. The accessors rely on a rendered frame, because the stage data
// does not exist before one.
class AutoSplatsStageGLTest : public RenderFixture
{
  protected:
    void SetUp() override
    {
        // The base class comes first, because the window and the root node used below belong to
        // it.
        RenderFixture::SetUp();
        window->resize(Side, Side);
        stage = AutoSplatsStage::create();
        stage->setShaderPath(stagesmithShaderFolder());
        stageNode = makeNodeWith(stage.get());
        root->addChild(stageNode);
    }

    // The stage and its node are released before the base class takes down its own set-up, the
    // reverse of the order in SetUp.
    void TearDown() override
    {
        stageNode = nullptr;
        stage     = nullptr;
        RenderFixture::TearDown();
    }

    // Replaces the cloud instead of adding to it, so a test can call this again to go on with
    // other points under the same stage and its stage data.
    void setCloud(const std::vector<CloudPoint>& points)
    {
        while(stageNode->getNChildren() > 0)
            stageNode->subChild(0u);
        stageNode->addChild(makeCloudNode(points));
    }

    // Looks the data up in the action under the stage's slot. The result is null when no frame has
    // made any, as in the test without a camera, so helpers that use it directly need a successful
    // frame first.
    AutoSplatsStageData* data() const
    {
        return dynamic_cast<AutoSplatsStageData*>(action->getDataContainer(stage->getDataSlotId()));
    }

    // A negative index means the depth attachment, matching the pass table's DepthTexture value.
    // The attachment has to be a texture buffer, since the result of the cast is used directly.
    TextureObjChunk* attachment(UInt32 fb, Int32 index) const
    {
        FrameBufferObject*     fbo = data()->getFrameBuffers(fb);
        FrameBufferAttachment* att = index < 0 ? fbo->getDepthAttachment() : fbo->getColorAttachments(index);
        return dynamic_cast<TextureBuffer*>(att)->getTexture();
    }

    // Reads a full Side by Side image, with one float per pixel for depth and four for colour. It
    // therefore suits only frames rendered at the fixture's window size.
    std::vector<float> texels(UInt32 fb, Int32 index) const
    {
        return readTexture(window, attachment(fb, index), Side, Side, index < 0 ? 1 : 4);
    }

    // Background pixels inside a disc of the window around its centre.
    int holesWithin(float radius) const
    {
        return backgroundPixelsWithin(Side, Side * 0.5f, Side * 0.5f, radius, Background);
    }

    // A draw env like the partitions' after a frame, for replaying a pass.
    // The pass is named through SplatsPasses but called on the stage itself, which is no
    // SplatsPasses object.
    void replay(void (AutoSplatsStage::*pass)(DrawEnv*), Int32 width = Side, Int32 height = Side)
    {
        DrawEnv env;
        env.setWindow(window);
        env.setAction(action);
        // The bounds name the last pixel, not the size, so a width of 128 runs from 0 to 127. A
        // pass that draws one pixel per bin is given the bin count as its size.
        env.setViewportDimension(0, 0, width - 1, height - 1, true);
        (stage.get()->*pass)(&env);
    }

    // Programs lie one camera type after the other, PassCount entries each. With 28 entries for
    // two types, pass 3 of type 1 is entry 17. The effective camera type is used, so a field value
    // outside the range still leads to the set that was drawn with.
    SimpleSHLChunk* program(UInt32 pass) const
    {
        return data()->getShaderPrograms(stage->getEffectiveCameraType() * AutoSplatsPasses::PassCount + pass);
    }

    // Runs `check(x, y)` for every pixel within `radius` of the window's centre that
    // holds an active point after the frame.
    template <class CheckT> void forActivePointsWithin(float radius, CheckT check)
    {
        // Attachment 6 of the second frame buffer holds the active points, and a fourth component
        // above zero marks a pixel that has one.
        const std::vector<float> active = texels(1, 6);
        TexelView                view{active, Side, 4};
        int                      seen = 0;
        for(int y = 0; y < Side; ++y)
            for(int x = 0; x < Side; ++x)
            {
                // Distances are taken from pixel centres, so the disc is symmetric: pixels 63 and
                // 64 both lie 0.5 from the centre at 64.
                const float dx = x + 0.5f - Side * 0.5f, dy = y + 0.5f - Side * 0.5f;
                if(view.at(x, y)[3] > 0.f && dx * dx + dy * dy <= radius * radius)
                {
                    check(x, y);
                    ++seen;
                }
            }
        // Without this, a frame that left no active points would pass, since the check would never
        // have run.
        EXPECT_GT(seen, 20);
    }

    AutoSplatsStageRecPtr stage;
    NodeRecPtr            stageNode;
};

// A plane of points 0.1 apart facing the camera (about 3 pixels apart on screen).
std::vector<CloudPoint> facingPlane(const std::function<Color3f(float, float)>& colorAt = allOrange)
{
    // Twenty steps of 0.1 from -1 to 1 give up to 21 points a side, 441 in all.
    return planePoints(-1.f, -1.f, 1.f, 1.f, 0.1f, 0.f, colorAt);
}

// A sphere of radius 1.5 at the origin, seen from 5 units away: its silhouette is a disc
// of about 46 pixels radius around the window's centre.
constexpr float SphereRadiusPx = 46.f;

TEST_F(AutoSplatsStageGLTest, ADenseSphereIsClosedWherePlainPointsLeaveGaps)
{
    setCloud(spherePoints(6000, 1.5f, Orange));
    // With the stage out of the scene, the same points are drawn plainly first, which gives the
    // number of gaps the splats are compared with.
    root->subChild(stageNode);
    NodeRecPtr plain = makeCloudNode(spherePoints(6000, 1.5f, Orange));
    root->addChild(plain);
    render();
    // Only the inner 90 percent of the silhouette is searched, because the ragged rim of the
    // sphere would show background in both pictures.
    const int pointHoles = holesWithin(0.9f * SphereRadiusPx);

    root->subChild(plain);
    root->addChild(stageNode);
    // Errors pending from earlier calls are drained first, so the check after the frame speaks
    // only for the splatting.
    while(glGetError() != GL_NO_ERROR)
    {}
    render();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const int splatHoles = holesWithin(0.9f * SphereRadiusPx);
    // The area of the searched disc in pixels: 3.14159 * 0.81 * 46 * 46 is 5384. Plain points must
    // leave more than 1346 holes and splats fewer than 26.
    const int inside     = static_cast<int>(3.14159f * 0.81f * SphereRadiusPx * SphereRadiusPx);
    EXPECT_GT(pointHoles, inside / 4) << "plain points leave many gaps";
    EXPECT_LT(splatHoles, inside / 200) << "splats close the surface";
}

TEST_F(AutoSplatsStageGLTest, TheFrameHasOnePartitionPerScheduledPass)
{
    setCloud(spherePoints(400, 1.f, Orange));
    struct Row
    {
        Int32  iterations;
        bool   culling;
        UInt32 partitions; // the stage's, without the viewport's own
    };
    // An unculled frame has 10 partitions plus 2 per iteration, so 7 iterations give 24. A culled
    // frame refines twice and has 16 plus 4 per iteration, giving 44 for 7 and 20 for 1. A
    // negative count behaves like 0.
    const Row rows[] = {{7, false, 24}, {0, false, 10}, {-3, false, 10}, {7, true, 44}, {1, true, 20}};
    for(const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.iterations << (row.culling ? " culled" : ""));
        stage->setMaxIterations(row.iterations);
        stage->setUseGridCulling(row.culling);
        render();
        // The extra one is the viewport's own partition.
        EXPECT_EQ(action->getNumPartitions(), row.partitions + 1);
        // The counters as the last Visibility draw left them.
        EXPECT_EQ(data()->getCurrentIteration(), 0);
        // The counter starts at 1 and ends one past the last splat sequence: 2 after a single
        // sequence, 3 after the two of a culled frame.
        EXPECT_EQ(data()->getActivePointSetPass(), row.culling ? 3 : 2);
        // Iterations count from 0, so 7 of them leave 6 in the uniform. Rows without iterations
        // have no last index to compare.
        if(row.iterations > 0)
        {
            EXPECT_EQ(uniformValue(program(AutoSplatsPasses::Distribution), "uCurrentIteration"),
                      static_cast<float>(row.iterations - 1));
        }
    }
}

TEST_F(AutoSplatsStageGLTest, TheStageDataIsMadeOnceAndFollowsTheViewportSize)
{
    setCloud(spherePoints(400, 1.f, Orange));
    {
        SceneGraphLogCapture log(LOG_NOTICE);
        render();
        // Buffered log output has to reach the capture before it is examined.
        osgLog().flushMessage();
        // The streamed message is evaluated only when the check fails, that is when there is a
        // first piece, so front() is not called on an empty list.
        EXPECT_TRUE(log.pieces().empty()) << log.pieces().front();
    }
    AutoSplatsStageData* first = data();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getMFFrameBuffers()->size(), 3u);
    ASSERT_EQ(first->getMFShaderPrograms()->size(), 28u);
    ASSERT_EQ(first->getMFMaterials()->size(), 28u);
    for(UInt32 i = 0; i < 28; ++i)
    {
        // The last entry of each camera type's 14 has a material but no program.
        EXPECT_EQ(first->getShaderPrograms(i) == nullptr, i == 13 || i == 27) << i;
        EXPECT_NE(first->getMaterials(i), nullptr) << i;
    }
    // The first two frame buffers share one depth attachment, so depth written through one is seen
    // by passes drawing into the other.
    EXPECT_EQ(first->getFrameBuffers(1)->getDepthAttachment(), first->getFrameBuffers(0)->getDepthAttachment());
    for(UInt32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(first->getFrameBuffers(i)->getWidth(), Side);
        EXPECT_EQ(first->getFrameBuffers(i)->getHeight(), Side);
    }
    EXPECT_EQ(first->getViewportSize(), Vec2f(Side, Side));

    // Width and height differ here, so a mix-up of the two would show in the sizes below.
    window->resize(96, 80);
    render();
    // The same object is kept across the resize, and its frame buffers and derived sizes are
    // brought up to date in place.
    EXPECT_EQ(data(), first);
    EXPECT_EQ(first->getFrameBuffers(2)->getWidth(), 96);
    EXPECT_EQ(first->getFrameBuffers(2)->getHeight(), 80);
    EXPECT_EQ(first->getInvViewportSize(), Vec2f(1.f / 96.f, 1.f / 80.f));
}

TEST_F(AutoSplatsStageGLTest, ProjectionWritesEachPointsEyePositionAndColourToItsPixel)
{
    // The camera stands 5 units away on the z axis, so z values of 0, -1 and 1 become eye depths
    // of -5, -6 and -4. Each depth goes with one colour, which lets the loop below tell the points
    // apart.
    setCloud({{Pnt3f(0.f, 0.f, 0.f), Color3f(1.f, 0.f, 0.f)},
              {Pnt3f(1.f, 0.5f, -1.f), Color3f(0.f, 1.f, 0.f)},
              {Pnt3f(-1.f, -0.5f, 1.f), Color3f(0.f, 0.f, 1.f)}});
    render();
    const std::vector<float> positions = texels(0, 0);
    const std::vector<float> colours   = texels(0, 1);
    TexelView                pos{positions, Side, 4}, col{colours, Side, 4};
    std::vector<Pnt3f>       found;
    for(int y = 0; y < Side; ++y)
        for(int x = 0; x < Side; ++x)
            if(pos.at(x, y)[3] > 0.f)
            {
                const float* p = pos.at(x, y);
                found.push_back(Pnt3f(p[0], p[1], p[2]));
                // Each point's colour: the channel that is 1 matches its position.
                const Pnt3f eye(p[0], p[1], p[2]);
                // Depth picks the expected channel: -4 is above -4.5 and gives blue, -6 is below
                // -5.5 and gives green, and -5 gives red.
                const int   channel = eye[2] > -4.5f ? 2 : (eye[2] < -5.5f ? 1 : 0);
                EXPECT_NEAR(col.at(x, y)[channel], 1.f, 1e-3f) << x << ", " << y;
                // The red point lies on the view axis, so it must land on a pixel next to the
                // centre: column and row 63 or 64.
                if(channel == 0)
                {
                    EXPECT_NEAR(x + 0.5f, Side * 0.5f, 1.f);
                    EXPECT_NEAR(y + 0.5f, Side * 0.5f, 1.f);
                }
            }
    // Three hits mean that each point filled exactly one pixel and that none was lost.
    ASSERT_EQ(found.size(), 3u);
    for(const Pnt3f& expected : {Pnt3f(0.f, 0.f, -5.f), Pnt3f(1.f, 0.5f, -6.f), Pnt3f(-1.f, -0.5f, -4.f)})
    {
        bool match = false;
        // The scan finds the points in screen order, not in the order of the cloud, so each
        // expected position is searched for among all those found.
        for(const Pnt3f& p : found)
            match = match || (p - expected).length() < 1e-4f;
        EXPECT_TRUE(match) << expected;
    }
}

TEST_F(AutoSplatsStageGLTest, BinningCountsThePointsOfEachBinAndTheFirstRadiusFollowsTheirDensity)
{
    setCloud(facingPlane());
    stage->setBinSize(4);
    render();
    const int bins = Side / 4;
    // Later passes write over this attachment, which holds the mean positions at the end of a
    // frame, so the binning pass is run again before reading it. One pixel stands for one bin,
    // hence the 32 by 32 viewport.
    replay(&SplatsPasses::histogramBinning, bins, bins);
    const std::vector<float> projected = texels(0, 0);
    const std::vector<float> histogram = texels(1, 0);
    TexelView                pos{projected, Side, 4}, hist{histogram, Side, 4};
    int                      points = 0;
    for(int y = 0; y < Side; ++y)
        for(int x = 0; x < Side; ++x)
            points += pos.at(x, y)[3] > 0.f ? 1 : 0;
    float counted = 0.f;
    for(int y = 0; y < bins; ++y)
        for(int x = 0; x < bins; ++x)
        {
            // A bin covers 4 by 4 pixels and the projection keeps one point per pixel, so no bin
            // can count more than 16.
            EXPECT_LE(hist.at(x, y)[0], 16.f);
            counted += hist.at(x, y)[0];
        }
    // The counts add up to the number of filled pixels, so no point is dropped or counted in two
    // bins.
    EXPECT_EQ(static_cast<int>(counted), points);
    EXPECT_GT(points, 400);

    // This pass takes its densities from the histogram the replay above has just written, so the
    // two replays must stay in this order.
    replay(&SplatsPasses::initialRadiusEstimation);
    const std::vector<float> gather = texels(1, 1);
    const std::vector<float> active = texels(1, 6);
    TexelView                g{gather, Side, 4}, a{active, Side, 4};
    // This is the factor sqrt(k b^2 / pi) with k = 10 and b = 4, about 7.14. A bin with one point
    // gives a radius of 7.14 pixels, and a bin with four gives half of that, 3.57.
    const float              preFactor = std::sqrt(10.f * 16.f / 3.1415927f);
    for(int y = 0; y < Side; ++y)
        for(int x = 0; x < Side; ++x)
        {
            if(pos.at(x, y)[3] <= 0.f)
                continue;
            SCOPED_TRACE(::testing::Message() << x << ", " << y);
            ASSERT_GT(a.at(x, y)[3], 0.f) << "every projected point is active";
            EXPECT_NEAR(a.at(x, y)[2], pos.at(x, y)[2], 1e-5f);
            // Radius in pixels: sqrt(k b^2 / pi) / sqrt(points of the bin).
            const float radiusPx = g.at(x, y)[1] * a.at(x, y)[3];
            // Integer division finds the bin of a pixel, so column 13 belongs to bin 3.
            EXPECT_NEAR(radiusPx, preFactor / std::sqrt(hist.at(x / 4, y / 4)[0]), 1e-3f * preFactor);
        }
}

TEST_F(AutoSplatsStageGLTest, RefinedRadiiHoldAboutKNeighboursOnAUniformPlane)
{
    setCloud(facingPlane());
    render();
    const std::vector<float> gather = texels(1, 1);
    const std::vector<float> final  = texels(1, 3);
    TexelView                g{gather, Side, 4}, f{final, Side, 4};
    // k = 10 points 0.1 apart lie within about 0.1 * sqrt(10 / pi) = 0.18.
    forActivePointsWithin(20.f, [&](int x, int y) {
        // The neighbour count may lie between half and twice the wanted 10, since points enter the
        // radius in whole rings on a regular grid. The radius limits in the same way bracket the
        // expected 0.18. The inner disc of 20 pixels keeps clear of the plane's edge, where
        // neighbours are missing.
        EXPECT_GE(g.at(x, y)[0], 5.f) << x << ", " << y;
        EXPECT_LE(g.at(x, y)[0], 20.f) << x << ", " << y;
        EXPECT_GT(f.at(x, y)[0], 0.1f) << x << ", " << y;
        EXPECT_LT(f.at(x, y)[0], 0.3f) << x << ", " << y;
    });
}

TEST_F(AutoSplatsStageGLTest, CovarianceIsFlatOnAPlaneAndNormalsFollowTheSurface)
{
    setCloud(facingPlane());
    render();
    const std::vector<float> mean = texels(1, 0), cov1 = texels(1, 4), cov2 = texels(1, 5);
    const std::vector<float> splat1 = texels(2, 3), splat2 = texels(2, 4);
    TexelView                m{mean, Side, 4}, c1{cov1, Side, 4}, c2{cov2, Side, 4};
    TexelView                s1{splat1, Side, 4}, s2{splat2, Side, 4};
    forActivePointsWithin(20.f, [&](int x, int y) {
        SCOPED_TRACE(::testing::Message() << x << ", " << y);
        const float n = m.at(x, y)[3];
        // At least three points are needed to span a plane. The assertion leaves only the lambda,
        // so the remaining pixels are still checked.
        ASSERT_GE(n, 3.f);
        // The covariance attachments hold sums over the neighbours, so they are divided by the
        // count from the mean's fourth component. The first one carries xx, xy and yy in
        // components 0, 1 and 3, and the second one carries zz in component 1.
        const float xx = c1.at(x, y)[0] / n, yy = c1.at(x, y)[3] / n, zz = c2.at(x, y)[1] / n;
        const float xy = c1.at(x, y)[1] / n;
        EXPECT_GT(xx, 0.f);
        EXPECT_GT(yy, 0.f);
        // A covariance matrix must satisfy xy^2 <= xx * yy; the small factor allows for float
        // rounding.
        EXPECT_LE(xy * xy, xx * yy * 1.0001f) << "positive semi-definite";
        // The limit is relative to the spread within the plane, so it does not depend on the
        // neighbourhood's size.
        EXPECT_LT(zz, 1e-4f * (xx + yy)) << "flat";
        // A z component above 0.99 keeps the normal within about 8 degrees of the view axis.
        EXPECT_GT(s1.at(x, y)[2], 0.99f) << "the normal faces the camera";
        EXPECT_GT(s1.at(x, y)[3], 0.f);
        EXPECT_GT(s2.at(x, y)[3], 0.f);
        EXPECT_NEAR(s2.at(x, y)[2], 0.f, 0.05f) << "the major axis lies in the plane";
    });

    setCloud(spherePoints(6000, 1.5f, Orange));
    render();
    const std::vector<float> positions = texels(1, 6), normals = texels(2, 3);
    TexelView                p{positions, Side, 4}, nrm{normals, Side, 4};
    // Points of the back half show through the gaps between the front points; the
    // normals of both face the camera.
    forActivePointsWithin(30.f, [&](int x, int y) {
        // The sphere's centre lies at z = -5 in eye space, so adding 5 moves it to the origin, and
        // dividing by the radius gives the unit normal of the true surface.
        const Vec3f radial = Vec3f(p.at(x, y)[0], p.at(x, y)[1], p.at(x, y)[2] + 5.f) * (1.f / 1.5f);
        const Vec3f normal(nrm.at(x, y)[0], nrm.at(x, y)[1], nrm.at(x, y)[2]);
        // The absolute value accepts points of the back half, whose normals are turned towards the
        // camera and so point against the radial direction. The limit of 0.95 allows about 18
        // degrees of error.
        EXPECT_GT(std::fabs(normal.dot(radial)), 0.95f) << x << ", " << y;
        EXPECT_GT(normal[2], 0.f) << x << ", " << y;
    });

    // Culling takes the back half out of the active points.
    stage->setUseGridCulling(true);
    render();
    const std::vector<float> culled = texels(1, 6);
    TexelView                c{culled, Side, 4};
    // The sphere's centre is at eye depth -5, so larger values belong to the front half.
    forActivePointsWithin(30.f, [&](int x, int y) { EXPECT_GT(c.at(x, y)[2], -5.f) << x << ", " << y; });
}

TEST_F(AutoSplatsStageGLTest, OnlyTheFrontSurfaceStaysActiveAndShows)
{
    // The red plane at z = 0.5 lies one unit in front of the blue one, at eye depths -4.5 and
    // -5.5. Both have the same extent, so blue in the middle of the picture would mean the back
    // plane showed through.
    std::vector<CloudPoint> front =
        planePoints(-1.f, -1.f, 1.f, 1.f, 0.05f, 0.5f, [](float, float) { return Color3f(1.f, 0.f, 0.f); });
    const std::vector<CloudPoint> back =
        planePoints(-1.f, -1.f, 1.f, 1.f, 0.05f, -0.5f, [](float, float) { return Color3f(0.f, 0.f, 1.f); });
    front.insert(front.end(), back.begin(), back.end());
    setCloud(front);
    stage->setUseGridCulling(true);
    render();
    forActivePointsWithin(20.f, [&](int x, int y) { EXPECT_TRUE(pixelIs(x, y, 255, 0, 0, 40)) << x << ", " << y; });
    const std::vector<float> active = texels(1, 6);
    TexelView                a{active, Side, 4};
    // An active point at -5.5 would be one of the back plane that culling had left in.
    forActivePointsWithin(20.f, [&](int x, int y) { EXPECT_NEAR(a.at(x, y)[2], -4.5f, 1e-3f); });
}

TEST_F(AutoSplatsStageGLTest, ASparseAndADenseRegionBothCloseUp)
{
    // The left half has points 0.1 apart and the right half 0.05 apart, four times as many per
    // area, so one fixed splat size would not suit both.
    std::vector<CloudPoint>       cloud = planePoints(-1.f, -1.f, -0.05f, 1.f, 0.1f, 0.f, allOrange);
    const std::vector<CloudPoint> dense = planePoints(0.f, -1.f, 1.f, 1.f, 0.05f, 0.f, allOrange);
    cloud.insert(cloud.end(), dense.begin(), dense.end());
    setCloud(cloud);
    // The plane covers +-31 pixels around the centre; its inner square shows no gap.
    const int inner = 26;
    auto      holes = [&] {
        const std::vector<UInt8> pixels = readBGRA(Side, Side);
        int                      left = 0, right = 0;
        for(int y = Side / 2 - inner; y < Side / 2 + inner; ++y)
            for(int x = Side / 2 - inner; x < Side / 2 + inner; ++x)
                if(near(bgraPixel(pixels.data(), Side, x, y), Background, 4))
                    ++(x < Side / 2 ? left : right);
        return std::make_pair(left, right);
    };
    render();
    const auto splatHoles = holes();
    // The second picture shows the same cloud without the stage, to prove that there were gaps to
    // close on both sides.
    root->subChild(stageNode);
    root->addChild(makeCloudNode(cloud));
    render();
    const auto pointHoles = holes();
    // Each half of the inner square has 26 * 52 = 1352 pixels. The sparse half leaves more of them
    // open, so its limit is higher.
    EXPECT_GT(pointHoles.first, 500);
    EXPECT_GT(pointHoles.second, 100);
    EXPECT_EQ(splatHoles.first, 0);
    EXPECT_EQ(splatHoles.second, 0);
}

TEST_F(AutoSplatsStageGLTest, TwoColoursBlendIntoASmoothEdge)
{
    setCloud(facingPlane(redLeftBlueRight));
    render();
    const std::vector<UInt8> pixels = readBGRA(Side, Side);
    const int                y      = Side / 2;
    EXPECT_TRUE(near(bgraPixel(pixels.data(), Side, Side / 2 - 20, y), {255, 0, 0}, 30));
    EXPECT_TRUE(near(bgraPixel(pixels.data(), Side, Side / 2 + 20, y), {0, 0, 255}, 30));
    // From red to blue the red part falls and the blue part rises, through mixed pixels.
    int mixed   = 0;
    // Starting just outside the range of a byte lets the first pixel pass both comparisons.
    int lastRed = 256, lastBlue = -1;
    for(int x = Side / 2 - 20; x <= Side / 2 + 20; ++x)
    {
        const RGB px = bgraPixel(pixels.data(), Side, x, y);
        // The slack of 8 steps tolerates small ripples from overlapping splats while still
        // rejecting a real reversal.
        EXPECT_LE(px[0], lastRed + 8) << x;
        EXPECT_GE(px[2], lastBlue - 8) << x;
        lastRed  = px[0];
        lastBlue = px[2];
        mixed += px[0] > 40 && px[2] > 40 ? 1 : 0;
    }
    // A hard switch from red to blue would leave no pixel with a clear share of both.
    EXPECT_GE(mixed, 2);
}

TEST_F(AutoSplatsStageGLTest, AnOrthographicCameraClosesTheSurfaceThroughItsOwnPrograms)
{
    OrthographicCameraRecPtr ortho = OrthographicCamera::create();
    ortho->setBeacon(beacon);
    // This height makes the sphere as large as in the perspective picture, 1.5 / 4.14 * 128 = 46.4
    // pixels in radius, so the same disc can be searched for holes.
    ortho->setVerticalSize(4.14f);
    ortho->setNear(0.1f);
    ortho->setFar(100.f);
    viewport->setCamera(ortho);
    // The stage's camera type is a field of its own and is set along with the viewport's camera; 1
    // selects the orthographic programs.
    stage->setCameraType(1);
    setCloud(spherePoints(6000, 1.5f, Orange));
    render();
    EXPECT_EQ(data()->getProgramState(1), AutoSplatsStageData::ProgramsUsable);
    EXPECT_LT(holesWithin(0.9f * SphereRadiusPx), 50);
    EXPECT_TRUE(pixelIs(Side / 2, Side / 2, 255, 128, 0, 40));
}

TEST_F(AutoSplatsStageGLTest, NothingToSplatLeavesTheTargetAsItWas)
{
    setCloud({});
    render();
    // The shaded image is transparent where no splat reached: every pixel keeps the
    // viewport's background.
    EXPECT_EQ(backgroundPixelsWithin(Side, Side * 0.5f, Side * 0.5f, Side, Background), Side * Side);
}

TEST_F(AutoSplatsStageGLTest, TheSplatsGoOverWhatWasDrawnIntoTheTargetBeforeTheStage)
{
    // A forward stage before the splatting stage fills the window blue over the viewport's
    // background; the splats blend over that picture, which stays where none reached.
    ForwardStageRecPtr before = ForwardStage::create();
    before->setBackground(background);
    NodeRecPtr beforeNode = makeNodeWith(before.get());
    beforeNode->addChild(makeUnlitQuad(Color3f(0.f, 0.f, 1.f), -5.f, -5.f, 5.f, 5.f, -1.f));
    // Placed ahead of the stage's node, the blue picture is drawn before the splats.
    root->insertChild(0, beforeNode);
    setCloud(spherePoints(6000, 1.5f, Orange));
    render();
    // This pixel is about 84 from the centre and the next one 60, both well outside the sphere's
    // 46.
    EXPECT_TRUE(pixelIs(4, 4, 0, 0, 255)) << "outside the splats";
    EXPECT_TRUE(pixelIs(Side - 4, Side / 2, 0, 0, 255));
    EXPECT_TRUE(pixelIs(Side / 2, Side / 2, 255, 128, 0, 40)) << "the splats";
}

TEST_F(AutoSplatsStageGLTest, OnlyTheFirstSplatSequenceOfAFrameClearsTheSplatsAndTheVisibilityDepth)
{
    // A culled frame runs the splat sequence twice; the second, over the culled points,
    // draws onto the splat parameters and the visibility depth the first left. Replayed
    // over marked targets: the eigen-decomposition and visibility passes of the first
    // sequence clear them (no splat reaches the corners), those of the second keep them.
    setCloud(spherePoints(400, 1.f, Orange));
    stage->setUseGridCulling(true);
    render();
    ASSERT_NE(data(), nullptr);
    // The mark differs from 0 and 1, the values the passes clear to, so a cleared target can be
    // told from an untouched one. It is also exact in binary.
    const float Mark             = 0.25f;
    auto        markSplatTargets = [&] {
        DrawEnv env;
        env.setWindow(window);
        env.setAction(action);
        FrameBufferObject* fbo = data()->getFrameBuffers(2);
        fbo->editMFDrawBuffers()->clear();
        // A clear reaches only the selected draw buffers, so both splat parameter attachments are
        // named here.
        fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT3);
        fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT4);
        fbo->activate(&env);
        // Clearing obeys the write masks, which an earlier pass may have switched off; without
        // this the marks might not be written.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(Mark, Mark, Mark, Mark);
        glClearDepth(Mark);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The clear depth returns to GL's default of 1, so the mark does not linger as the clear
        // value of later passes.
        glClearDepth(1.0);
        fbo->deactivate(&env);
    };
    const struct Row
    {
        const char* pass;
        void (AutoSplatsStage::*callback)(DrawEnv*);
        Int32 attachment; // the splat parameters, or the depth
        Int32 sequence;
        float corner; // what the corners hold after the pass
    } rows[] = {
        {"eigen-decomposition", &SplatsPasses::eigenDecomposition, 3, 1, 0.f},
        {"eigen-decomposition", &SplatsPasses::eigenDecomposition, 4, 1, 0.f},
        {"eigen-decomposition", &SplatsPasses::eigenDecomposition, 3, 2, Mark},
        {"eigen-decomposition", &SplatsPasses::eigenDecomposition, 4, 2, Mark},
        {"visibility", &SplatsPasses::visibility, AutoSplatsPasses::TextureUse::DepthTexture, 1, 1.f},
        {"visibility", &SplatsPasses::visibility, AutoSplatsPasses::TextureUse::DepthTexture, 2, Mark},
    };
    for(const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message()
                     << row.pass << " of sequence " << row.sequence << ", attachment " << row.attachment);
        markSplatTargets();
        // This counter tells the replayed pass which sequence it belongs to: 1 clears its targets
        // and 2 draws onto what is there. After the frame it stands at 3, so it is set for each
        // row.
        data()->setActivePointSetPass(row.sequence);
        replay(row.callback);
        const std::vector<float> values = texels(2, row.attachment);
        TexelView                view{values, Side, row.attachment < 0 ? 1 : 4};
        // The cloud is a sphere of radius 1 around the centre, so at the corners only a clear can
        // change the mark.
        for(const auto& [x, y] : {std::make_pair(2, 2), std::make_pair(Side - 3, 2), std::make_pair(2, Side - 3)})
            EXPECT_NEAR(view.at(x, y)[0], row.corner, 1e-3f) << x << ", " << y;
    }
}

TEST_F(AutoSplatsStageGLTest, WithoutACameraTheChildrenDrawPlainlyAfterOneWarning)
{
    setCloud(spherePoints(400, 1.f, Orange));
    viewport->setCamera(nullptr);
    SceneGraphLogCapture log(LOG_WARNING);
    render();
    render();
    osgLog().flushMessage();
    // Two frames were rendered, so a count of one shows that the warning is not repeated per
    // frame.
    EXPECT_EQ(log.count("no camera"), 1u);
    // Without a camera the stage does not get as far as making its data.
    EXPECT_EQ(data(), nullptr);
}

// A copy of the shader folder with the given changes: files left out, or text appended.
class ShaderFolderCopy
{
  public:
    ShaderFolderCopy() : _path(_folder.str() + "/") {}

    const std::string& path() const { return _path; }

    void copy(bool withOrtho, const std::string& broken = std::string())
    {
        const std::string from = stagesmithShaderFolder();
        // The star stands outside the quotes so that the shell expands it, while the folder names
        // stay protected against spaces. The source path has to end in a slash for the pattern to
        // join on.
        std::system(("cp '" + from + "'AutoSplats_* '" + _path + "'").c_str());
        if(withOrtho)
            std::system(("cp -r '" + from + "ortho' '" + _path + "'").c_str());
        // The line is appended, so the shader stays complete and only the added text makes it fail
        // to compile.
        if(!broken.empty())
            std::ofstream(_path + broken, std::ios::app) << "\nthis is not GLSL\n";
    }

  private:
    // Declared before the path, which is built from it: members are initialised in the order of
    // their declaration.
    VyrTest::TempDir _folder;
    std::string      _path;
};

TEST_F(AutoSplatsStageGLTest, ProgramsThatCannotBeBuiltAreReportedOnceAndThePointsDrawPlainly)
{
    setCloud(spherePoints(6000, 1.5f, Orange));
    const int inside = static_cast<int>(3.14159f * 0.81f * SphereRadiusPx * SphereRadiusPx);
    struct Row
    {
        const char* name;
        bool        withOrtho;
        const char* broken;
        Int32       cameraType;
        const char* expected;
    };
    const Row rows[] = {
        {"missing folder", false, nullptr, 0, "cannot read"},
        {"broken file", true, "AutoSplats_Attribute.fs.glsl", 0, "does not compile or link"},
        {"no orthographic parts", false, nullptr, 1, "orthographic"},
    };
    for(const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ShaderFolderCopy folder;
        // For the missing folder nothing is copied, and the stage is pointed at a subfolder that
        // does not exist.
        if(std::string(row.name) != "missing folder")
            folder.copy(row.withOrtho, row.broken != nullptr ? row.broken : "");
        // A new stage, so new stage data reads the folder.
        root->subChild(stageNode);
        stage = AutoSplatsStage::create();
        stage->setShaderPath(folder.path() + (std::string(row.name) == "missing folder" ? "none/" : ""));
        stage->setCameraType(row.cameraType);
        stageNode = makeNodeWith(stage.get());
        stageNode->addChild(makeCloudNode(spherePoints(6000, 1.5f, Orange)));
        root->addChild(stageNode);
        {
            // The driver reports the broken file's compile errors, and nothing else.
            ExpectGLErrors       glFailures;
            SceneGraphLogCapture log(LOG_WARNING);
            // Two frames are drawn, so a report made on every frame would be counted twice below.
            render();
            render();
            osgLog().flushMessage();
            // Both the general message and the reason of this row must appear exactly once.
            EXPECT_EQ(log.count("AutoSplatsStage: the splatting programs"), 1u);
            EXPECT_EQ(log.count(row.expected), 1u);
            if(row.broken != nullptr)
                EXPECT_TRUE(glFailures.saw("error"));
            else
                EXPECT_EQ(glFailures.count(), 0u);
        }
        EXPECT_GT(holesWithin(0.9f * SphereRadiusPx), inside / 4) << "plain points";
        if(row.cameraType == 1)
        {
            // The perspective set of the same folder is complete.
            stage->setCameraType(0);
            // The failed orthographic set does not block the other one: the same stage switches
            // camera type and closes the surface.
            render();
            EXPECT_LT(holesWithin(0.9f * SphereRadiusPx), inside / 200);
        }
    }
}

// A program that stops compiling after the stage built its programs (as one the window refuses
// later for what its draws took): its pass would leave the view empty, so from the next frame on
// the points draw plainly, said once; mended, they are splatted again.
TEST_F(AutoSplatsStageGLTest, AProgramRefusedAfterTheFirstFramesLeavesThePointsPlain)
{
    setCloud(spherePoints(6000, 1.5f, Orange));
    const int inside = static_cast<int>(3.14159f * 0.81f * SphereRadiusPx * SphereRadiusPx);
    render();
    render();
    EXPECT_LT(holesWithin(0.9f * SphereRadiusPx), inside / 200);

    // Perspective is camera type 0, so the pass number alone is the index into the list of
    // programs.
    SimpleSHLChunk*   program = data()->getShaderPrograms(AutoSplatsPasses::Attribute);
    const std::string text    = program->getFragmentProgram();
    program->setFragmentProgram(text + "\nthis is not GLSL\n");
    SceneGraphLogCapture log(LOG_WARNING);
    {
        ExpectGLErrors compileErrors;
        // Several frames follow the change, because the frame that meets the failure comes before
        // the ones that fall back to plain points. They also show that the warning is given once
        // only.
        render();
        render();
        render();
    }
    osgLog().flushMessage();
    EXPECT_GT(holesWithin(0.9f * SphereRadiusPx), inside / 4) << "plain points";
    EXPECT_EQ(log.count("Stage: the program of the Attribute pass of the AutoSplatsStage"), 1u);

    // Putting the original text back has to be enough for recovery, with the same stage and the
    // same stage data.
    program->setFragmentProgram(text);
    render();
    render();
    EXPECT_LT(holesWithin(0.9f * SphereRadiusPx), inside / 200);
}

TEST_F(AutoSplatsStageGLTest, ParametersOutsideTheirRangeAreKeptInsideWithOneWarning)
{
    setCloud(spherePoints(6000, 1.5f, Orange));
    // Only 0 and 1 are camera types and a bin needs at least one pixel, so 7 falls back to 0 and 0
    // is raised to 1.
    stage->setCameraType(7);
    stage->setBinSize(0);
    stage->setGaussianSigma(0.f);
    stage->setLowPassFilterRadius(0.f);
    {
        SceneGraphLogCapture log(LOG_WARNING);
        render();
        render();
        osgLog().flushMessage();
        EXPECT_EQ(log.count("the field \"cameraType\" is 7"), 1u);
        EXPECT_EQ(log.count("the field \"binSize\" is 0"), 1u);
    }
    EXPECT_EQ(stage->getEffectiveCameraType(), 0u);
    EXPECT_EQ(uniformValue(program(AutoSplatsPasses::InitialRadiusEstimation), "uHistogramBinSize"), 1.f);
    // With bins of one pixel there are as many bins as pixels, 128 each way.
    EXPECT_EQ(data()->getHistogramBinCount(), Vec2f(Side, Side));
    // All three values are reciprocals of the fields set to 0 above, so using the fields unlimited
    // would give infinities.
    for(const char* name : {"uInvLowPassFilterRadiusSq", "uInvSigmaSqrtTwoPi", "uInvMinusTwoSigmaSq"})
        EXPECT_TRUE(std::isfinite(uniformValue(program(AutoSplatsPasses::Attribute), name))) << name;

    // Equal near and far distances give a finite depth range too.
    camera->setNear(5.f);
    camera->setFar(5.f);
    render();
    // The inverse of far minus near would divide by zero here.
    EXPECT_TRUE(std::isfinite(data()->getInvDepthRange()));
}

TEST_F(AutoSplatsStageGLTest, PassesHandTheirProgramsTheDerivedValues)
{
    setCloud(spherePoints(400, 1.f, Orange));
    render();
    // With the default bin size of 1 the factor is sqrt(10 / pi) = 1.784.
    EXPECT_NEAR(uniformValue(program(AutoSplatsPasses::InitialRadiusEstimation), "uPixelRadiusPreFactor"), 1.784f,
                1e-3f);
    // Both Gaussian values follow from a sigma of 0.4: 1 / (0.4 * sqrt(2 pi)) = 0.99736, and
    // below, -1 / (2 * 0.16) = -3.125.
    EXPECT_NEAR(uniformValue(program(AutoSplatsPasses::Attribute), "uInvSigmaSqrtTwoPi"), 0.99736f, 1e-4f);
    EXPECT_NEAR(uniformValue(program(AutoSplatsPasses::Attribute), "uInvMinusTwoSigmaSq"), -3.125f, 1e-4f);
    EXPECT_FLOAT_EQ(uniformValue(program(AutoSplatsPasses::Distribution), "uLowPassFilterRadius"), 1.f);

    // Neither side is a multiple of the bin size set next, so the rounding of the bin count
    // matters.
    window->resize(130, 97);
    stage->setBinSize(4);
    stage->setLowPassFilterRadius(2.f);
    render();
    // Partly covered bins count as whole: 130 / 4 = 32.5 becomes 33, and 97 / 4 = 24.25 becomes
    // 25. The histogram then spans 33 * 4 = 132 by 25 * 4 = 100 pixels, slightly more than the
    // viewport, and the ratios below relate the two.
    EXPECT_EQ(data()->getHistogramBinCount(), Vec2f(33.f, 25.f));
    EXPECT_EQ(data()->getHistogramSize(), Vec2f(132.f, 100.f));
    EXPECT_FLOAT_EQ(data()->getViewportHistogramRatio()[0], 130.f / 132.f);
    EXPECT_FLOAT_EQ(data()->getViewportHistogramRatio()[1], 97.f / 100.f);
    // Normalised device coordinates run from -1 to 1, so one pixel is 2 / 130 wide.
    EXPECT_FLOAT_EQ(data()->getNdcPixel()[0], 2.f / 130.f);
    EXPECT_FLOAT_EQ(uniformValue(program(AutoSplatsPasses::Attribute), "uLowPassFilterRadius"), 2.f);
    EXPECT_FLOAT_EQ(uniformValue(program(AutoSplatsPasses::Distribution), "uLowPassFilterRadius"), 1.f)
        << "only the attribute pass follows the field";
    // A bin of 4 pixels is four times the width of one pixel, 4 * 2 / 130.
    EXPECT_FLOAT_EQ(uniformValue(program(AutoSplatsPasses::InitialRadiusEstimation), "uNdcBinSize"), 8.f / 130.f);
}

} // namespace
