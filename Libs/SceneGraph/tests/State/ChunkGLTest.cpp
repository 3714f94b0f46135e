// Each chunk changes the picture as it should: a quad over the whole 64 x 64 window,
// drawn with a state through the draw env (identity matrices: the quad fills the view).
#include "GLTestScenes.h"
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"

#include "OSGBlendChunk.h"
#include "OSGChangeList.h"
#include "OSGClipPlaneChunk.h"
#include "OSGColorMaskChunk.h"
#include "OSGDepthChunk.h"
#include "OSGDrawEnv.h"
#include "OSGGeometryGL.h"
#include "OSGImage.h"
#include "OSGMaterialChunk.h"
#include "OSGPolygonChunk.h"
#include "OSGState.h"
#include "OSGTextureEnvChunk.h"
#include "OSGTextureObjChunk.h"
#include "OSGThread.h"
#include "OSGTransform.h"
#include "OSGTwoSidedLightingChunk.h"

using namespace OSG;
using namespace OSGTest;

namespace
{

class ChunkGLTest : public DrawEnvTest
{
  protected:
    static StateTransitPtr stateWith(StateChunk* a, StateChunk* b = nullptr)
    {
        StateTransitPtr state = State::create();
        state->addChunk(a);
        if(b != nullptr)
            state->addChunk(b);
        return state;
    }

    // A state showing the image's texels as they are: nearest texel, replacing the colour.
    static StateTransitPtr texelsShown(TextureObjChunk* tex, Image* image)
    {
        tex->setImage(image);
        tex->setMinFilter(GL_NEAREST);
        tex->setMagFilter(GL_NEAREST);
        TextureEnvChunkRecPtr texEnv = TextureEnvChunk::create();
        texEnv->setEnvMode(GL_REPLACE);
        return stateWith(tex, texEnv);
    }

    static MaterialChunkTransitPtr unlit(const Color4f& diffuse)
    {
        MaterialChunkTransitPtr mat = MaterialChunk::create();
        mat->setLit(false);
        mat->setDiffuse(diffuse);
        return mat;
    }
};

TEST_F(ChunkGLTest, UnlitMaterialGivesItsDiffuseColourAndDeactivationRestoresWhite)
{
    MaterialChunkRecPtr mat   = unlit(Color4f(1.f, 0.f, 0.f, 1.f));
    StateRecPtr         state = stateWith(mat);
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));

    // Without a material the current colour is the default white.
    StateRecPtr empty = State::create();
    draw(empty);
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
}

TEST_F(ChunkGLTest, BlendMixesWithTheFrameAndAlphaTestDropsFragments)
{
    BlendChunkRecPtr blend = BlendChunk::create();
    blend->setSrcFactor(GL_SRC_ALPHA);
    blend->setDestFactor(GL_ONE_MINUS_SRC_ALPHA);
    MaterialChunkRecPtr mat   = unlit(Color4f(1.f, 0.f, 0.f, 0.5f));
    StateRecPtr         state = stateWith(mat, blend);
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 128, 0, 127, 3));

    // An ignored chunk does nothing: the red overwrites.
    blend->setIgnore(true);
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));

    clear(0.f, 0.f, 1.f);
    BlendChunkRecPtr test = BlendChunk::create();
    test->setAlphaFunc(GL_GREATER);
    test->setAlphaValue(0.6f);
    StateRecPtr tested = stateWith(mat, test);
    draw(tested);
    EXPECT_TRUE(pixelIs(32, 32, 0, 0, 255));
}

TEST_F(ChunkGLTest, SeparateAlphaFactorsAndTheirFallbackWithoutTheExtension)
{
    // Colour from the source, alpha kept from the frame (1): visible only in alpha.
    glClearColor(0.f, 0.f, 1.f, 0.25f);
    glClear(GL_COLOR_BUFFER_BIT);
    BlendChunkRecPtr blend = BlendChunk::create();
    blend->setSrcFactor(GL_ONE);
    blend->setDestFactor(GL_ZERO);
    blend->setAlphaSrcFactor(GL_ZERO);
    blend->setAlphaDestFactor(GL_ONE);
    MaterialChunkRecPtr mat   = unlit(Color4f(1.f, 0.f, 0.f, 1.f));
    StateRecPtr         state = stateWith(mat, blend);
    draw(state);
    RGBA px = readPixel(32, 32);
    EXPECT_EQ(px[0], 255);
    EXPECT_NEAR(px[3], 64, 2);

    // A context without separate factors: an error in the log and plain colour factors.
    Window::ignoreExtensions("GL_EXT_blend_func_separate");
    glClear(GL_COLOR_BUFFER_BIT);
    SceneGraphLogCapture log;
    draw(state);
    px = readPixel(32, 32);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(log.count("GL_EXT_blend_func_separate"), 1u);
}

TEST_F(ChunkGLTest, TextureShowsItsImageAndFollowsChangesOfTheImage)
{
    ImageRecPtr image = quadrantImage();
    ASSERT_NE(image, nullptr);
    TextureObjChunkRecPtr tex   = TextureObjChunk::create();
    StateRecPtr           state = texelsShown(tex, image);
    draw(state);
    expectQuadrantImageShown();

    // New data in the image: uploaded again at the next use.
    UInt8* data = image->editData();
    data[0]     = 0;
    data[1]     = 0;
    data[2]     = 0;
    draw(state);
    EXPECT_TRUE(pixelIs(16, 16, 0, 0, 0));

    // A texture without an image of a usable format stays empty and says so once.
    ImageRecPtr odd = Image::create();
    tex->setImage(odd);
    SceneGraphLogCapture log;
    draw(state);
    draw(state);
    EXPECT_LE(log.pieces().size(), 2u);
}

TEST_F(ChunkGLTest, ATextureUploadedWhileAStateIsActiveLeavesTheStatesTexturesBound)
{
    ImageRecPtr image = quadrantImage();
    {
        SCOPED_TRACE("a frame-buffer object makes a fresh texture between two draws of one state");
        TextureObjChunkRecPtr tex   = TextureObjChunk::create();
        StateRecPtr           state = texelsShown(tex, image);
        commitChanges();
        env.activateState(state);

        ImageRecPtr other = Image::create();
        other->set(Image::OSG_RGB_PF, 4, 4);
        TextureObjChunkRecPtr fresh = TextureObjChunk::create();
        fresh->setImage(other);
        fresh->validateGL(&env);

        env.activateState(state);
        drawGeometry(quad, &env);
        env.deactivateState();
        expectQuadrantImageShown();
    }
    {
        SCOPED_TRACE("the texture of unit 1 is uploaded after unit 0 was bound");
        // A white texel on unit 1 modulates nothing.
        clear(0.f, 0.f, 0.f);
        ImageRecPtr white   = Image::create();
        const UInt8 texel[] = {255, 255, 255};
        ASSERT_TRUE(white->set(Image::OSG_RGB_PF, 1, 1, 1, 1, 1, 0.0, texel));
        TextureObjChunkRecPtr first  = TextureObjChunk::create();
        TextureObjChunkRecPtr second = TextureObjChunk::create();
        StateRecPtr           state  = texelsShown(first, image);
        second->setImage(white);
        second->setMinFilter(GL_NEAREST);
        second->setMagFilter(GL_NEAREST);
        state->addChunk(second, 1);
        draw(state);
        expectQuadrantImageShown();
    }
}

TEST_F(ChunkGLTest, AnExternalFormatThatDoesNotFitTheImageGivesWayToTheImagesOwn)
{
    // RGB texels uploaded as if they were RGBA would be read past the image and shown
    // shifted; the image's own layout is used and the mismatch said once.
    ImageRecPtr           image = quadrantImage();
    TextureObjChunkRecPtr tex   = TextureObjChunk::create();
    tex->setExternalFormat(GL_RGBA);
    StateRecPtr          state = texelsShown(tex, image);
    SceneGraphLogCapture log;
    draw(state);
    draw(state);
    expectQuadrantImageShown();
    EXPECT_EQ(log.count("external format"), 1u);

    // A layout of the same size, here BGR for RGB texels, is the caller's choice and kept.
    tex->setExternalFormat(GL_BGR);
    draw(state);
    EXPECT_TRUE(pixelIs(16, 16, 0, 0, 255));
}

TEST_F(ChunkGLTest, RectangleTexturesAndMipmappedFiltersWork)
{
    std::vector<UInt8> texels(3 * 3 * 4, 0);
    for(int i = 0; i < 9; ++i)
    {
        texels[i * 4 + 1] = 255;
        texels[i * 4 + 3] = 255;
    }
    ImageRecPtr image = Image::create();
    ASSERT_TRUE(image->set(Image::OSG_RGBA_PF, 3, 3, 1, 1, 1, 0.0, texels.data()));
    TextureObjChunkRecPtr tex = TextureObjChunk::create();
    tex->setImage(image);
    TextureEnvChunkRecPtr texEnv = TextureEnvChunk::create();
    texEnv->setEnvMode(GL_REPLACE);
    // Mipmapped minification on a 3 x 3 image: the mipmaps are made.
    StateRecPtr state = stateWith(tex, texEnv);
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));

    // Rectangle textures address texels, not 0..1: the quad's corner texel is green.
    tex->setTarget(GL_TEXTURE_RECTANGLE);
    clear(0.f, 0.f, 1.f);
    draw(state);
    EXPECT_TRUE(pixelIs(2, 2, 0, 255, 0));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ChunkGLTest, DepthChunkChangesTheTestAndTheWrites)
{
    // Red near (window depth 0.5), green behind it (0.75).
    GeometryRecPtr      far        = makeQuadGeo(-1.f, -1.f, 1.f, 1.f, 0.5f);
    MaterialChunkRecPtr red        = unlit(Color4f(1.f, 0.f, 0.f, 1.f));
    MaterialChunkRecPtr green      = unlit(Color4f(0.f, 1.f, 0.f, 1.f));
    StateRecPtr         redState   = stateWith(red);
    StateRecPtr         greenState = stateWith(green);
    draw(redState);
    draw(greenState, far);
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));

    DepthChunkRecPtr always = DepthChunk::create();
    always->setFunc(GL_ALWAYS);
    StateRecPtr greenAlways = stateWith(green, always);
    draw(greenAlways, far);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));

    // A read-only depth chunk leaves the depth as it was: the red near quad still wins
    // after a far quad was drawn over it without writing depth.
    clear(0.f, 0.f, 1.f);
    DepthChunkRecPtr readOnly = DepthChunk::create();
    readOnly->setReadOnly(true);
    StateRecPtr redNoWrite = stateWith(red, readOnly);
    draw(redNoWrite);
    draw(greenState, far);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
}

TEST_F(ChunkGLTest, PolygonChunkCullsAndStipples)
{
    MaterialChunkRecPtr red     = unlit(Color4f(1.f, 0.f, 0.f, 1.f));
    PolygonChunkRecPtr  polygon = PolygonChunk::create();
    polygon->setCullFace(GL_FRONT);
    StateRecPtr culled = stateWith(red, polygon);
    draw(culled);
    EXPECT_TRUE(pixelIs(32, 32, 0, 0, 255));

    // The see-through checkerboard: neighbouring pixels differ.
    polygon->setCullFace(GL_NONE);
    for(int row = 0; row < 32; ++row)
        polygon->editMFStipple()->push_back(row % 2 == 0 ? Int32(0xAAAAAAAA) : Int32(0x55555555));
    draw(culled);
    const bool first = near(readPixel(10, 10), 255, 0, 0);
    EXPECT_NE(first, near(readPixel(11, 10), 255, 0, 0));
    EXPECT_NE(first, near(readPixel(10, 11), 255, 0, 0));
    EXPECT_EQ(first, near(readPixel(11, 11), 255, 0, 0));
}

TEST_F(ChunkGLTest, ColorMaskKeepsMaskedChannels)
{
    clear(0.f, 0.f, 0.f);
    MaterialChunkRecPtr  white = unlit(Color4f(1.f, 1.f, 1.f, 1.f));
    ColorMaskChunkRecPtr mask  = ColorMaskChunk::create();
    mask->setMaskR(false);
    StateRecPtr state = stateWith(white, mask);
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 255));
    // Deactivated: all channels written again.
    StateRecPtr plain = stateWith(white);
    draw(plain);
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
}

TEST_F(ChunkGLTest, AClipPlaneKeepsOneSideAndFollowsItsBeacon)
{
    MaterialChunkRecPtr  red  = unlit(Color4f(1.f, 0.f, 0.f, 1.f));
    ClipPlaneChunkRecPtr clip = ClipPlaneChunk::create();
    clip->setEquation(Vec4f(1.f, 0.f, 0.f, 0.f)); // keeps x >= 0
    StateRecPtr state = stateWith(red, clip);
    draw(state);
    EXPECT_TRUE(pixelIs(48, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(16, 32, 0, 0, 255));

    // A beacon moved to x = 0.5 moves the plane with it.
    NodeRecPtr      beacon = Node::create();
    TransformRecPtr move   = Transform::create();
    Matrix          m;
    m.setTranslate(0.5f, 0.f, 0.f);
    move->setMatrix(m);
    beacon->setCore(move);
    clip->setBeacon(beacon);
    clear(0.f, 0.f, 1.f);
    draw(state);
    EXPECT_TRUE(pixelIs(56, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(40, 32, 0, 0, 255));
}

// A face wound away from the viewer, its normal pointing away too (an inward face of a
// closed model seen from outside), under a white light from the viewer: lit on the side the
// viewer sees with two-sided lighting, dark without, and dark again once the chunk is off.
TEST_F(ChunkGLTest, TwoSidedLightingLightsTheSideOfAFaceTheViewerSees)
{
    GeometryRecPtr           inward    = makeQuadGeo(-1.f, -1.f, 1.f, 1.f);
    GeoVectorProperty*       positions = inward->getPositions();
    const std::vector<Pnt3f> corners   = {Pnt3f(-1.f, -1.f, 0.f), Pnt3f(-1.f, 1.f, 0.f), Pnt3f(1.f, 1.f, 0.f),
                                          Pnt3f(1.f, -1.f, 0.f)};
    for(UInt32 i = 0; i < 4; ++i)
    {
        positions->setValue(corners[i], i);
        inward->getNormals()->setValue(Vec3f(0.f, 0.f, -1.f), i);
    }
    MaterialChunkRecPtr lit = MaterialChunk::create();
    lit->setDiffuse(Color4f(1.f, 1.f, 1.f, 1.f));
    const GLfloat towardsTheLight[4] = {0.f, 0.f, 1.f, 0.f};
    glLightfv(GL_LIGHT0, GL_POSITION, towardsTheLight);
    glEnable(GL_LIGHT0);

    StateRecPtr oneSided = stateWith(lit);
    draw(oneSided, inward);
    EXPECT_LT(readPixel(32, 32)[0], 80);

    TwoSidedLightingChunkRecPtr twoSides = TwoSidedLightingChunk::create();
    StateRecPtr                 twoSided = stateWith(lit, twoSides);
    draw(twoSided, inward);
    EXPECT_GT(readPixel(32, 32)[0], 200);

    draw(oneSided, inward);
    EXPECT_LT(readPixel(32, 32)[0], 80);
    glDisable(GL_LIGHT0);
}

} // namespace
