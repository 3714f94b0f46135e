// The filter programs compile and do what they say: the blur spreads a one-texel impulse
// into the normalised Gaussian weights of its width, along its direction only, for 2D and
// rectangle textures; the shrink program halves an image into the means of 2 x 2 blocks.
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"

#include "OSGFilterPrograms.h"
#include "OSGFrameBufferObject.h"
#include "OSGTextureBuffer.h"
#include "OSGTextureObjChunk.h"

#include <cmath>
#include <vector>

using namespace OSG;
using namespace OSGTest;

namespace
{

// A float texture of width x height single values (red; green, blue 0; alpha 1).
TextureObjChunkTransitPtr valueTexture(Int32 width, Int32 height, const std::vector<float>& values, GLenum filter,
                                       GLenum target = GL_NONE)
{
    // Four floats per texel. The cast makes the product std::size_t before height and 4 are
    // multiplied in, so it is not worked out in Int32.
    std::vector<float> rgba(static_cast<std::size_t>(width) * height * 4, 0.f);
    // Texels past the end of `values` stay 0 in all four channels, alpha included. `values` must
    // hold no more than width * height entries, or the writes run past `rgba`.
    for(std::size_t i = 0; i < values.size(); ++i)
    {
        rgba[i * 4]     = values[i];
        rgba[i * 4 + 3] = 1.f;
    }
    ImageRecPtr image = Image::create();
    image->set(Image::OSG_RGBA_PF, width, height, 1, 1, 1, 0.0, reinterpret_cast<const UInt8*>(rgba.data()),
               Image::OSG_FLOAT32_IMAGEDATA);
    TextureObjChunkTransitPtr tex = TextureObjChunk::create();
    tex->setImage(image);
    tex->setTarget(target);
    tex->setMinFilter(filter);
    tex->setMagFilter(filter);
    // Taps beyond the border read the edge texel. Rectangle textures do not allow GL_REPEAT, so
    // the same wrap mode serves both targets.
    tex->setWrapS(GL_CLAMP_TO_EDGE);
    tex->setWrapT(GL_CLAMP_TO_EDGE);
    // Float texels keep the values exact. With 8 bits a channel the steps would be 1/255, about
    // 0.004, far coarser than the 1e-4 the tests allow.
    tex->setInternalFormat(GL_RGBA32F);
    return tex;
}

// Gives the tests one offscreen pass: build a float target, draw the quad through a program into
// it, read it back. Target, buffer and state are made anew in each call, so cases share only the
// GL context.
class FilterProgramGLTest : public DrawEnvTest
{
  protected:
    // Draws `input` through `program` over a float target of width x height and returns
    // the red values, bottom row first. Texture coordinates run 0..1, or 0..width and
    // 0..height for a rectangle input.
    std::vector<float> filter(TextureObjChunk* input, SimpleSHLChunk* program, Int32 width, Int32 height,
                              bool texelCoords = false)
    {
        ImageRecPtr image = Image::create();
        // No pixels are handed over: the image only gives the target its size and float format,
        // and the draw fills it.
        image->set(Image::OSG_RGBA_PF, width, height, 1, 1, 1, 0.0, nullptr, Image::OSG_FLOAT32_IMAGEDATA, false);
        TextureObjChunkRecPtr out = TextureObjChunk::create();
        out->setImage(image);
        out->setInternalFormat(GL_RGBA32F);
        out->setMinFilter(GL_NEAREST);
        out->setMagFilter(GL_NEAREST);
        TextureBufferRecPtr buffer = TextureBuffer::create();
        buffer->setTexture(out);
        FrameBufferObjectRecPtr fbo = FrameBufferObject::create();
        fbo->setSize(UInt16(width), UInt16(height));
        fbo->setColorAttachment(buffer, 0);
        fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0);

        StateRecPtr state = State::create();
        state->addChunk(input, 0);
        state->addChunk(program);
        // The containers built above must be committed before the frame buffer object and the
        // state are activated, so that their changes are seen there.
        commitChanges();

        fbo->activate(&env);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        // The quad's coordinates stay the same and the texture matrix stretches them: for a 32 x
        // 32 target, 1 becomes 32. The scale is the target's size, so a rectangle input has to be
        // as large as the target.
        if(texelCoords)
            glScalef(float(width), float(height), 1.f);
        env.activateState(state);
        drawGeometry(quad, &env);
        env.deactivateState();
        // Undoes the scale and goes back to the modelview matrix, so the next case does not
        // inherit texel coordinates.
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);

        std::vector<float> rgba(static_cast<std::size_t>(width) * height * 4);
        // Has to come before the deactivation below, while reads still go to the float target and
        // not to the window.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, rgba.data());
        fbo->deactivate(&env);
        std::vector<float> red(static_cast<std::size_t>(width) * height);
        for(std::size_t i = 0; i < red.size(); ++i)
            red[i] = rgba[i * 4];
        return red;
    }
};

// The normalised Gaussian weight of tap k for a blur of `width` (s = width / 3, taps up to
// ceil(width)), worked out here the long way.
double gaussian(double width, int k)
{
    // A zero width means no blur: the centre tap takes everything. It also keeps s = 0 out of the
    // divisions below.
    if(width <= 0.0)
        return k == 0 ? 1.0 : 0.0;
    // Rounds up, so width 6.5 reaches 7 texels to each side and width 0.5 reaches 1.
    const int radius = int(std::ceil(width));
    if(std::abs(k) > radius)
        return 0.0;
    // For width 3, s is 1 and the unscaled weights are 1, 0.6065, 0.1353 and 0.0111 for taps 0 to
    // 3. With both sides they sum to 2.506, so the centre weight is 0.399.
    const double s   = width / 3.0;
    double       sum = 0.0;
    for(int i = -radius; i <= radius; ++i)
        sum += std::exp(-i * i / (2.0 * s * s));
    return std::exp(-k * k / (2.0 * s * s)) / sum;
}

TEST_F(FilterProgramGLTest, BlurSpreadsAnImpulseIntoTheGaussianWeightsOfItsWidthAlongItsDirection)
{
    // X and Y differ, and neither is the mirror of itself or the other in 32 texels (18 and 14),
    // so swapped or flipped axes show. The longest reach, 7 texels, stays inside the image, so
    // edge clamping plays no part.
    constexpr Int32    N = 32, X = 13, Y = 17;
    std::vector<float> impulse(N * N, 0.f);
    impulse[Y * N + X] = 1.f;

    struct Case
    {
        Real32 width;
        bool   vertical;
        bool   normalized;
    };
    // Whole and fractional widths, one below a texel, none at all, and a rectangle input. At 0.5
    // the side taps weigh about exp(-18), so the impulse practically stays put.
    const Case cases[] = {{3.f, false, true}, {3.f, true, true},  {6.5f, false, true},
                          {0.5f, true, true}, {0.f, false, true}, {4.f, true, false}};
    for(const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "width " << c.width << (c.vertical ? " vertical" : " horizontal")
                                          << (c.normalized ? " 2D" : " rectangle"));
        // Opened before the program is generated and drawn, so that warnings from either step are
        // caught.
        SceneGraphLogCapture  log(LOG_WARNING);
        TextureObjChunkRecPtr input =
            valueTexture(N, N, impulse, GL_NEAREST, c.normalized ? GL_NONE : GL_TEXTURE_RECTANGLE);
        SimpleSHLChunkRecPtr blur = generate1DConvolutionFilterFP(c.width, c.vertical, c.normalized, N, N);
        ASSERT_NE(blur, nullptr);
        const std::vector<float> out = filter(input, blur, N, N, !c.normalized);
        osgLog().flushMessage();
        // The front piece is read only when the check fails, that is, when there is one.
        ASSERT_TRUE(log.pieces().empty()) << log.pieces().front();

        for(Int32 y = 0; y < N; ++y)
            for(Int32 x = 0; x < N; ++x)
            {
                // Signed distance from the impulse along the blur. For width 3, one texel away
                // expects 0.6065 / 2.506 = 0.242; pixels off the line expect 0.
                const int    along  = c.vertical ? y - Y : x - X;
                const bool   inLine = c.vertical ? x == X : y == Y;
                const double expect = inLine ? gaussian(c.width, along) : 0.0;
                ASSERT_NEAR(out[y * N + x], expect, 1e-4) << "at (" << x << ", " << y << ")";
            }
    }
}

TEST_F(FilterProgramGLTest, TheTextHoldsTheImageSizeAndAnOverlongWidthIsCut)
{
    // Steps of 1/400 across, 1/300 up: the texts differ by the size they were made for.
    EXPECT_NE(generate1DConvolutionFilterFPString(3.f, false, true, 400, 300),
              generate1DConvolutionFilterFPString(3.f, false, true, 200, 300));
    EXPECT_EQ(generate1DConvolutionFilterFPString(3.f, false, true, 400, 300),
              generate1DConvolutionFilterFPString(3.f, false, true, 400, 150))
        << "a horizontal blur does not depend on the height";

    SceneGraphLogCapture log(LOG_NOTICE);
    const std::string    cut = generate1DConvolutionFilterFPString(1000.f, false, true, 64, 64);
    osgLog().flushMessage();
    // The limit here is the image size: 1000 on 64 texels must give the very text that 64 gives.
    EXPECT_EQ(cut, generate1DConvolutionFilterFPString(64.f, false, true, 64, 64));
    EXPECT_EQ(log.count("blur width 1000 is taken as 64"), 1u);
}

TEST_F(FilterProgramGLTest, ShrinkHalvesAnImageIntoTheMeansOfTwoByTwoBlocks)
{
    // 4 x 4 values, bottom row first.
    const std::vector<float> values = {0.f, 1.f, 2.f,  3.f,  4.f,  5.f,  6.f,  7.f,
                                       8.f, 9.f, 10.f, 11.f, 12.f, 13.f, 14.f, 15.f};
    SceneGraphLogCapture     log(LOG_WARNING);
    // With GL_LINEAR, a sample on the corner shared by four texels returns their mean.
    TextureObjChunkRecPtr    input  = valueTexture(4, 4, values, GL_LINEAR);
    SimpleSHLChunkRecPtr     shrink = generate2DShrinkHalfFilterFP(0);
    // Each pixel of the 2 x 2 target covers one block: the first has its centre at 0.25, which is
    // texel coordinate 1 of 4, the inner corner of texels 0, 1, 4 and 5.
    const std::vector<float> out    = filter(input, shrink, 2, 2);
    osgLog().flushMessage();
    ASSERT_TRUE(log.pieces().empty()) << log.pieces().front();
    // The four means are 2.5, 4.5, 10.5 and 12.5, all different, so a swapped or shifted block
    // fails.
    EXPECT_NEAR(out[0], (0.f + 1.f + 4.f + 5.f) / 4.f, 1e-4);
    EXPECT_NEAR(out[1], (2.f + 3.f + 6.f + 7.f) / 4.f, 1e-4);
    EXPECT_NEAR(out[2], (8.f + 9.f + 12.f + 13.f) / 4.f, 1e-4);
    EXPECT_NEAR(out[3], (10.f + 11.f + 14.f + 15.f) / 4.f, 1e-4);
}

} // namespace
