// The render action drawing scenes into a headless window: lighting of a subtree,
// traversal masks, material groups, chunk overrides, switches, visited subtrees,
// transparency order, backgrounds and foregrounds.
#include "GLTestScenes.h"
#include "GLTestSupport.h"
#include "OSGProbeForeground.h"

#include "OSGChunkOverrideGroup.h"
#include "OSGDepthClearBackground.h"
#include "OSGDirectionalLight.h"
#include "OSGGradientBackground.h"
#include "OSGImage.h"
#include "OSGLightChunk.h"
#include "OSGMaterialChunk.h"
#include "OSGMaterialChunkOverrideGroup.h"
#include "OSGMaterialGroup.h"
#include "OSGPassiveBackground.h"
#include "OSGPolygonChunk.h"
#include "OSGQuaternion.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleTexturedMaterial.h"
#include "OSGSpotLight.h"
#include "OSGSwitch.h"
#include "OSGVisitSubTree.h"

using namespace OSG;
using namespace OSGTest;

namespace
{

NodeTransitPtr transformNode(const Matrix& m)
{
    TransformRecPtr core = Transform::create();
    core->setMatrix(m);
    return makeNodeWith(core.get());
}

// At the quads' depth the window shows x and y from -2.07 to 2.07: a quad from -1 to 0
// covers pixels 17 to 32, one from 0 to 1 pixels 32 to 47.
class RenderActionGLTest : public RenderFixture
{};

TEST_F(RenderActionGLTest, ALightLightsItsSubtreeOnlyFacingFacesBright)
{
    // A box turned 45 degrees about y: its -x face shows on the left, its +z face on the
    // right. The light shines from +x: the right face is lit, the left one is not.
    Matrix turn;
    turn.setRotate(Quaternion(Vec3f(0.f, 1.f, 0.f), 0.7853982f));
    SimpleMaterialRecPtr white = SimpleMaterial::create();
    white->setDiffuse(Color3f(1.f, 1.f, 1.f));
    white->setAmbient(Color3f(0.2f, 0.2f, 0.2f));

    DirectionalLightRecPtr light = DirectionalLight::create();
    light->setDirection(Vec3f(1.f, 0.f, 0.f));
    NodeRecPtr     lightNode = makeNodeWith(light.get());
    NodeRecPtr     turned    = transformNode(turn);
    GeometryRecPtr box       = makeBoxGeo(1.2f, 1.2f, 1.2f, 1, 1, 1);
    box->setMaterial(white);
    turned->addChild(makeNodeWith(box.get()));
    lightNode->addChild(turned);
    root->addChild(lightNode);

    // The same box beside it, outside the light's subtree: unlit on both faces.
    Matrix aside;
    aside.setTranslate(0.f, 1.4f, 0.f);
    aside.mult(turn);
    NodeRecPtr other = transformNode(aside);
    other->addChild(makeNodeWith(box.get()));
    root->addChild(other);

    render();
    const RGBA left = readPixel(Size / 2 - 6, Size / 2), right = readPixel(Size / 2 + 6, Size / 2);
    EXPECT_GT(right[0], 150) << "lit face";
    EXPECT_LT(left[0], 40) << "unlit face";
    EXPECT_EQ(right[0], right[2]) << "white light on a white box";
    const RGBA otherRight = readPixel(Size / 2 + 6, Size / 2 + 18);
    EXPECT_LT(otherRight[0], 40) << "a box outside the light's subtree is dark";
    EXPECT_GT(otherRight[0], 0) << "... but drawn (ambient)";
}

TEST_F(RenderActionGLTest, ASpotLightLightsItsConeOnly)
{
    // A finely divided plane (lighting is per vertex) under a narrow spot straight above
    // its centre.
    SpotLightRecPtr spot = SpotLight::create();
    spot->setPosition(Pnt3f(0.f, 0.f, 2.f));
    spot->setDirection(Vec3f(0.f, 0.f, -1.f));
    spot->setSpotCutOff(osgDegree2Rad(15.f));
    SimpleMaterialRecPtr white = SimpleMaterial::create();
    white->setDiffuse(Color3f(1.f, 1.f, 1.f));
    GeometryRecPtr plane = makePlaneGeo(4.f, 4.f, 40, 40);
    plane->setMaterial(white);
    NodeRecPtr spotNode = makeNodeWith(spot.get());
    spotNode->addChild(makeNodeWith(plane.get()));
    root->addChild(spotNode);
    render();
    EXPECT_GT(readPixel(32, 32)[0], 200) << "inside the cone";
    EXPECT_LT(readPixel(8, 8)[0], 20) << "outside the cone";
}

TEST_F(RenderActionGLTest, ASpotOfNinetyDegreesLightsOnlyTheHalfSpaceAheadOfIt)
{
    // A spot just above the centre of a finely divided plane, pointing along +x: a cone of
    // exactly 90 degrees lights the half ahead of it and leaves the half behind it dark,
    // where a light without a cone would light it too. Once as a light node over the
    // plane, once as a light chunk in the plane's own material.
    for(const bool asChunk : {false, true})
    {
        SCOPED_TRACE(asChunk ? "light chunk" : "spot light");
        GeometryRecPtr plane = makePlaneGeo(4.f, 4.f, 40, 40);
        NodeRecPtr     top;
        if(asChunk)
        {
            MaterialChunkRecPtr surface = MaterialChunk::create();
            surface->setDiffuse(Color4f(1.f, 1.f, 1.f, 1.f));
            LightChunkRecPtr light = LightChunk::create();
            light->setPosition(Vec4f(0.f, 0.f, 0.5f, 1.f));
            light->setDirection(Vec3f(1.f, 0.f, 0.f));
            light->setCutoff(90.f);
            ChunkMaterialRecPtr material = ChunkMaterial::create();
            material->addChunk(surface);
            material->addChunk(light);
            plane->setMaterial(material);
            top = makeNodeWith(plane.get());
        }
        else
        {
            SimpleMaterialRecPtr white = SimpleMaterial::create();
            white->setDiffuse(Color3f(1.f, 1.f, 1.f));
            plane->setMaterial(white);
            SpotLightRecPtr spot = SpotLight::create();
            spot->setPosition(Pnt3f(0.f, 0.f, 0.5f));
            spot->setDirection(Vec3f(1.f, 0.f, 0.f));
            spot->setSpotCutOffDeg(90.f);
            top = makeNodeWith(spot.get());
            top->addChild(makeNodeWith(plane.get()));
        }
        root->addChild(top);
        render();
        EXPECT_GT(readPixel(48, 32)[0], 60) << "ahead of the light";
        EXPECT_LT(readPixel(16, 32)[0], 20) << "behind it";
        root->subChild(top);
    }
}

TEST_F(RenderActionGLTest, TraversalMasksHideSubtrees)
{
    NodeRecPtr red   = makeUnlitQuad(Color3f(1.f, 0.f, 0.f), -1.f, -1.f, 0.f, 1.f);
    NodeRecPtr green = makeUnlitQuad(Color3f(0.f, 1.f, 0.f), 0.f, -1.f, 1.f, 1.f);
    root->addChild(red);
    root->addChild(green);
    render();
    EXPECT_TRUE(pixelIs(24, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(40, 32, 0, 255, 0));

    // A node whose mask shares no bit with the viewport's is not drawn, nor below it.
    red->setTravMask(0x2);
    viewport->setTravMask(0x1);
    render();
    EXPECT_TRUE(pixelIs(24, 32, 51, 51, 51));
    EXPECT_TRUE(pixelIs(40, 32, 0, 255, 0));
    EXPECT_EQ(action->getTravMask(), 0x1u);

    green->setTravMask(0);
    viewport->setTravMask(0xFFFFFFFF);
    render();
    EXPECT_TRUE(pixelIs(24, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(40, 32, 51, 51, 51));
}

TEST_F(RenderActionGLTest, TheOutermostMaterialGroupWins)
{
    MaterialGroupRecPtr  outer = MaterialGroup::create();
    MaterialGroupRecPtr  inner = MaterialGroup::create();
    SimpleMaterialRecPtr red = unlitMaterial(Color3f(1.f, 0.f, 0.f)), green = unlitMaterial(Color3f(0.f, 1.f, 0.f));
    outer->setMaterial(red);
    inner->setMaterial(green);
    NodeRecPtr outerNode = makeNodeWith(outer.get());
    NodeRecPtr innerNode = makeNodeWith(inner.get());
    innerNode->addChild(makeUnlitQuad(Color3f(0.f, 0.f, 1.f), -1.f, -1.f, 1.f, 1.f));
    outerNode->addChild(innerNode);
    root->addChild(outerNode);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));

    // A group without material leaves the inner one (then the geometry's) in force.
    outer->setMaterial(nullptr);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    inner->setMaterial(nullptr);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 0, 0, 255));
}

TEST_F(RenderActionGLTest, ChunkOverridesReplaceTheMaterialsChunksBelow)
{
    ChunkOverrideGroupRecPtr group   = ChunkOverrideGroup::create();
    PolygonChunkRecPtr       polygon = PolygonChunk::create();
    polygon->setFrontMode(GL_LINE);
    polygon->setBackMode(GL_LINE);
    group->addChunk(polygon);
    NodeRecPtr groupNode = makeNodeWith(group.get());
    groupNode->addChild(makeUnlitQuad(Color3f(1.f, 0.f, 0.f), -0.5f, -0.5f, 0.5f, 0.5f));
    root->addChild(groupNode);
    render();
    // Wireframe: the quad's inside shows the background.
    EXPECT_TRUE(pixelIs(32, 32, 51, 51, 51));
    // Beside the group the material is untouched.
    root->addChild(makeUnlitQuad(Color3f(0.f, 1.f, 0.f), 0.6f, 0.6f, 1.f, 1.f));
    render();
    EXPECT_TRUE(pixelIs(44, 44, 0, 255, 0));

    // A material's chunks as overrides: the quad below takes the override's colour.
    MaterialChunkOverrideGroupRecPtr materialOverride = MaterialChunkOverrideGroup::create();
    SimpleMaterialRecPtr             blue             = unlitMaterial(Color3f(0.f, 0.f, 1.f));
    materialOverride->setMaterial(blue);
    NodeRecPtr overrideNode = makeNodeWith(materialOverride.get());
    overrideNode->addChild(makeUnlitQuad(Color3f(1.f, 1.f, 0.f), -1.f, 0.6f, -0.6f, 1.f));
    root->addChild(overrideNode);
    render();
    EXPECT_TRUE(pixelIs(20, 44, 0, 0, 255));
}

TEST_F(RenderActionGLTest, ASimpleTexturedMaterialShowsItsImage)
{
    ImageRecPtr image = quadrantImage();
    ASSERT_NE(image, nullptr);
    SimpleTexturedMaterialRecPtr mat = SimpleTexturedMaterial::create();
    mat->setImage(image);
    mat->setMinFilter(GL_NEAREST);
    mat->setMagFilter(GL_NEAREST);
    mat->setEnvMode(GL_REPLACE);
    GeometryRecPtr quad = makeQuadGeo(-2.f, -2.f, 2.f, 2.f);
    quad->setMaterial(mat);
    root->addChild(makeNodeWith(quad.get()));
    render();
    expectQuadrantImageShown();
}

TEST_F(RenderActionGLTest, ATexturedMaterialWithAlphaBlendsOverWhatIsBehind)
{
    // Left texel opaque green, right texel fully transparent: the red quad behind must
    // show through the right half.
    const UInt8 texels[] = {0, 255, 0, 255, 0, 0, 255, 0};
    ImageRecPtr image    = Image::create();
    ASSERT_TRUE(image->set(Image::OSG_RGBA_PF, 2, 1, 1, 1, 1, 0.0, texels));
    SimpleTexturedMaterialRecPtr mat = SimpleTexturedMaterial::create();
    mat->setLit(false);
    mat->setImage(image);
    mat->setMinFilter(GL_NEAREST);
    mat->setMagFilter(GL_NEAREST);
    mat->setEnvMode(GL_REPLACE);
    GeometryRecPtr quad = makeQuadGeo(-2.f, -2.f, 2.f, 2.f, 0.5f);
    quad->setMaterial(mat);
    root->addChild(makeUnlitQuad(Color3f(1.f, 0.f, 0.f), -2.f, -2.f, 2.f, 2.f));
    root->addChild(makeNodeWith(quad.get()));
    render();
    EXPECT_TRUE(pixelIs(16, 32, 0, 255, 0));
    EXPECT_TRUE(pixelIs(48, 32, 255, 0, 0));
}

TEST_F(RenderActionGLTest, SwitchesAndVisitedSubtreesChooseWhatIsDrawn)
{
    SwitchRecPtr sw     = Switch::create();
    NodeRecPtr   swNode = makeNodeWith(sw.get());
    swNode->addChild(makeUnlitQuad(Color3f(1.f, 0.f, 0.f), -1.f, -1.f, 0.f, 1.f));
    swNode->addChild(makeUnlitQuad(Color3f(0.f, 1.f, 0.f), 0.f, -1.f, 1.f, 1.f));
    root->addChild(swNode);

    struct Case
    {
        Int32 choice;
        bool  left, right;
    } cases[] = {
        {Switch::NONE, false, false}, {Switch::ALL, true, true}, {1, false, true}, {0, true, false}, {5, false, false}};
    for(const Case& c : cases)
    {
        sw->setChoice(c.choice);
        render();
        EXPECT_EQ(near(readPixel(24, 32), 255, 0, 0), c.left) << "choice " << c.choice;
        EXPECT_EQ(near(readPixel(40, 32), 0, 255, 0), c.right) << "choice " << c.choice;
    }

    // A visitor draws a subtree kept outside the scene, in its place; its mask narrows
    // what it draws.
    root->subChild(swNode);
    NodeRecPtr outside = Node::create();
    outside->setCore(Group::create());
    NodeRecPtr tagged = makeUnlitQuad(Color3f(0.f, 0.f, 1.f), -1.f, -1.f, 1.f, 1.f);
    tagged->setTravMask(0x4);
    outside->addChild(tagged);
    VisitSubTreeRecPtr visit = VisitSubTree::create();
    visit->setSubTreeRoot(outside);
    root->addChild(makeNodeWith(visit.get()));
    render();
    EXPECT_TRUE(pixelIs(32, 32, 0, 0, 255));
    visit->setSubTreeTravMask(0x1);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 51, 51, 51));
    EXPECT_EQ(action->getTravMask(), 0xFFFFFFFFu) << "the visitor's mask ends with its subtree";

    // A subtree that contains its visitor is not entered without end.
    visit->setSubTreeTravMask(0xFFFFFFFF);
    visit->setSubTreeRoot(root);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 51, 51, 51));
}

TEST_F(RenderActionGLTest, TransparentObjectsAreDrawnBackToFrontAfterOpaqueOnes)
{
    // Dropped near first; drawn far first, the near red ends on top.
    root->addChild(makeUnlitQuad(Color3f(1.f, 0.f, 0.f), -1.f, -1.f, 1.f, 1.f, 0.5f, 0.5f));
    root->addChild(makeUnlitQuad(Color3f(0.f, 1.f, 0.f), -1.f, -1.f, 1.f, 1.f, -0.5f, 0.5f));
    // An opaque quad dropped last but drawn first, behind both.
    root->addChild(makeUnlitQuad(Color3f(0.f, 0.f, 1.f), -1.f, -1.f, 1.f, 1.f, -1.f));
    background->setColor(Color3f(0.f, 0.f, 0.f));
    render();
    const RGBA px = readPixel(32, 32);
    EXPECT_GT(px[0], px[1]) << "red over green";
    EXPECT_GT(px[1], 40) << "green over blue";
    EXPECT_GT(px[2], 40) << "blue behind both";
}

TEST_F(RenderActionGLTest, BackgroundsClearTheirWayAndForegroundsComeInOrder)
{
    // Gradient: the bottom line's colour at the bottom, the top's at the top.
    GradientBackgroundRecPtr gradient = GradientBackground::create();
    gradient->addLine(Color3f(1.f, 0.f, 0.f), 0.f);
    gradient->addLine(Color3f(0.f, 0.f, 1.f), 1.f);
    viewport->setBackground(gradient);
    render();
    EXPECT_TRUE(pixelIs(32, 0, 253, 0, 2, 6));
    EXPECT_TRUE(pixelIs(32, 63, 2, 0, 253, 6));
    const RGBA middle = readPixel(32, 32);
    EXPECT_NEAR(middle[0], 127, 8);

    // Passive: what is there stays; depth clear: the colour stays as well.
    PassiveBackgroundRecPtr passive = PassiveBackground::create();
    viewport->setBackground(passive);
    render();
    EXPECT_TRUE(pixelIs(32, 0, 253, 0, 2, 6));
    DepthClearBackgroundRecPtr depthOnly = DepthClearBackground::create();
    viewport->setBackground(depthOnly);
    render();
    EXPECT_TRUE(pixelIs(32, 63, 2, 0, 253, 6));

    // Two foregrounds over the left half of the window: drawn in order, the second wins.
    viewport->setBackground(background);
    viewport->setSize(0.f, 0.f, 0.5f, 1.f);
    ProbeForegroundRecPtr first  = ProbeForeground::create();
    ProbeForegroundRecPtr second = ProbeForeground::create();
    first->setColor(Color3f(1.f, 1.f, 0.f));
    second->setColor(Color3f(0.f, 1.f, 1.f));
    viewport->addForeground(first);
    viewport->addForeground(second);
    ProbeForeground::drawn.clear();
    render();
    ASSERT_EQ(ProbeForeground::drawn.size(), 2u);
    EXPECT_EQ(ProbeForeground::drawn[0], first.get());
    EXPECT_EQ(ProbeForeground::drawn[1], second.get());
    EXPECT_TRUE(pixelIs(10, 32, 0, 255, 255));
    EXPECT_TRUE(pixelIs(54, 32, 127, 0, 127, 8)) << "outside the viewport the gradient stays";
}

TEST_F(RenderActionGLTest, ADepthClearBackgroundClearsTheDepthAndKeepsTheColours)
{
    // A near red quad over the middle leaves its depth behind.
    root->addChild(makeUnlitQuad(Color3f(1.f, 0.f, 0.f), -1.f, -1.f, 1.f, 1.f, 1.f));
    render();
    ASSERT_TRUE(pixelIs(32, 32, 255, 0, 0));

    // A farther green quad in its place: it shows only where the depth was cleared, and
    // the colours of the last frame stay around it.
    DepthClearBackgroundRecPtr depthOnly = DepthClearBackground::create();
    viewport->setBackground(depthOnly);
    root->clearChildren();
    root->addChild(makeUnlitQuad(Color3f(0.f, 1.f, 0.f), -0.5f, -0.5f, 0.5f, 0.5f, -1.f));
    render();
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0)) << "the depth was cleared";
    EXPECT_TRUE(pixelIs(20, 32, 255, 0, 0)) << "the colour was not";
    EXPECT_TRUE(pixelIs(2, 2, 51, 51, 51)) << "the colour was not";
}

} // namespace
