// What the makers' results show when drawn: frame-buffer objects read back what was drawn into them,
// see-through objects show behind others on every second pixel, and labels show their text.

#include "OSGUFrameBufferObjectMaker.h"
#include "OSGUMaterials.h"
#include "OSGUTextLabel.h"
#include "OSGUVertexListGeometryMakers.h"

#include "GLTestSupport.h"

#include "OSGDirectionalLight.h"
#include "OSGSimpleStage.h"
#include "OSGTextureBuffer.h"
#include "OSGTextureObjChunk.h"

#include <algorithm>

using namespace OSGTest;

namespace {

OSG::Image* imageOf(OSG::FrameBufferAttachment* attachment)
{
    OSG::TextureBuffer* buffer = dynamic_cast<OSG::TextureBuffer*>(attachment);
    return buffer && buffer->getTexture() ? buffer->getTexture()->getImage() : nullptr;
}

class MakersTest : public RenderFixture
{
protected:
    // A stage drawing `scene` with the viewport's camera and a blue background into `target`.
    void renderInto(OSG::FrameBufferObject* target, OSG::Node* scene)
    {
        OSG::SolidBackgroundRecPtr blue = OSG::SolidBackground::create();
        blue->setColor(OSG::Color3f(0.f, 0.f, 1.f));
        OSG::SimpleStageRecPtr stage = OSG::SimpleStage::create();
        stage->setSize(0.f, 0.f, 1.f, 1.f);
        stage->setCamera(camera);
        stage->setBackground(blue);
        stage->setRenderTarget(target);
        OSG::NodeRecPtr stageNode = OSG::Node::create();
        stageNode->setCore(stage);
        stageNode->addChild(scene);
        root->addChild(stageNode);
        render();
        root->subChild(stageNode);
    }

    // Red (bytes 0..255) of the pixel of a read-back colour image, whatever its data type.
    static float redAt(OSG::Image* image, int x, int y)
    {
        const std::size_t i = (static_cast<std::size_t>(y) * image->getWidth() + x) * 4;
        if (image->getDataType() == GL_FLOAT)
            return reinterpret_cast<const float*>(image->getData())[i] * 255.f;
        return image->getData()[i];
    }
    static float blueAt(OSG::Image* image, int x, int y)
    {
        const std::size_t i = (static_cast<std::size_t>(y) * image->getWidth() + x) * 4 + 2;
        if (image->getDataType() == GL_FLOAT)
            return reinterpret_cast<const float*>(image->getData())[i] * 255.f;
        return image->getData()[i];
    }
};

} // namespace

TEST_F(MakersTest, FrameBufferObjectsReadBackWhatWasDrawn)
{
    struct Case
    {
        const char* what;
        GLenum dataType, internalFormat;
        bool readBackDepth;
    };
    const Case cases[] = {
        {"bytes, depth read back", GL_UNSIGNED_BYTE, GL_RGBA8, true},
        {"floats, depth kept", GL_FLOAT, GL_RGBA32F, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OSG::FrameBufferObjectRecPtr fbo =
            OSGU::makeFrameBufferObject(40, 30, true, c.readBackDepth, GL_RGBA, c.dataType, c.internalFormat);
        ASSERT_TRUE(fbo);
        // A red quad in the middle, half the height of the view (which is 4.14 high at z = 0).
        renderInto(fbo, OSG::NodeRecPtr(makeUnlitQuad(OSG::Color3f(1.f, 0.f, 0.f), -1.f, -1.f, 1.f, 1.f, 0.f)));

        OSG::Image* color = imageOf(fbo->getColorAttachments(0));
        ASSERT_NE(color, nullptr);
        ASSERT_TRUE(color->hasData());
        EXPECT_NEAR(redAt(color, 20, 15), 255.f, 8.f);
        EXPECT_NEAR(blueAt(color, 20, 15), 0.f, 8.f);
        EXPECT_NEAR(redAt(color, 1, 1), 0.f, 8.f);
        EXPECT_NEAR(blueAt(color, 1, 1), 255.f, 8.f);

        OSG::Image* depth = imageOf(fbo->getDepthAttachment());
        ASSERT_NE(depth, nullptr);
        const float* depths = reinterpret_cast<const float*>(depth->getData());
        const float middle = depths[15 * 40 + 20], corner = depths[1 * 40 + 1];
        if (c.readBackDepth) {
            EXPECT_GT(middle, 0.f);
            EXPECT_LT(middle, 1.f);
            EXPECT_FLOAT_EQ(corner, 1.f);
        } else {
            EXPECT_FLOAT_EQ(middle, 0.f);
            EXPECT_FLOAT_EQ(corner, 0.f);
        }
    }
}

TEST_F(MakersTest, AContextWithoutFrameBufferObjectsDrawsNothingIntoThem)
{
    OSG::Window::ignoreExtensions("GL_ARB_framebuffer_object GL_EXT_framebuffer_object");
    OSG::FrameBufferObjectRecPtr fbo =
        OSGU::makeFrameBufferObject(8, 8, true, true, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8);
    renderInto(fbo, OSG::NodeRecPtr(makeUnlitQuad(OSG::Color3f(1.f, 0.f, 0.f), -1.f, -1.f, 1.f, 1.f, 0.f)));
    OSG::Image* color = imageOf(fbo->getColorAttachments(0));
    const OSG::UInt8* data = color->getData();
    EXPECT_TRUE(std::all_of(data, data + color->getSize(), [](OSG::UInt8 b) { return b == 0; }));
}

TEST_F(MakersTest, SeeThroughObjectsShowBehindOthersOnEverySecondPixel)
{
    // A green occluder in front of the middle of a red quad.
    root->addChild(makeUnlitQuad(OSG::Color3f(0.f, 1.f, 0.f), -0.5f, -0.5f, 0.5f, 0.5f, 1.f));
    const std::vector<OSG::Pnt3f> corners = {OSG::Pnt3f(-1.5f, -1.5f, 0), OSG::Pnt3f(1.5f, -1.5f, 0),
                                             OSG::Pnt3f(1.5f, 1.5f, 0), OSG::Pnt3f(-1.5f, 1.5f, 0)};
    const std::vector<OSG::Color3f> red(4, OSG::Color3f(1.f, 0.f, 0.f));

    for (const bool xray : {false, true}) {
        SCOPED_TRACE(xray ? "see-through" : "plain");
        OSG::NodeRecPtr quad = OSGU::makeGeometryNode(corners, red, {0, 1, 2, 3}, GL_QUADS, 0, 0, "q", xray, 0);
        root->addChild(quad);
        render();
        const std::vector<OSG::UInt8> pixels = readBGRA(Size, Size);
        root->subChild(quad);

        // Inside the occluder's square (about 12 pixels around the middle).
        int red = 0, green = 0, neighboursDiffer = 0;
        for (int y = Size / 2 - 4; y < Size / 2 + 4; ++y)
            for (int x = Size / 2 - 4; x < Size / 2 + 4; ++x) {
                const RGB pixel = bgraPixel(pixels.data(), Size, x, y);
                red += near(pixel, {255, 0, 0});
                green += near(pixel, {0, 255, 0});
                neighboursDiffer +=
                    near(pixel, {255, 0, 0}) != near(bgraPixel(pixels.data(), Size, x + 1, y), {255, 0, 0});
            }
        EXPECT_EQ(red + green, 64);
        EXPECT_EQ(red, xray ? 32 : 0);
        EXPECT_EQ(neighboursDiffer, xray ? 64 : 0); // a checkerboard
        // Where nothing is in front, the quad shows whole.
        EXPECT_TRUE(near(bgraPixel(pixels.data(), Size, Size / 2 + 16, Size / 2), {255, 0, 0}));
        EXPECT_TRUE(near(bgraPixel(pixels.data(), Size, Size / 2 + 17, Size / 2), {255, 0, 0}));
    }
}

TEST_F(MakersTest, LabelsShowTheirTextOnThePlane)
{
    // No light: a head-on light saturates the default material's specular highlight over the
    // whole plane, and white glyphs would not show on it.
    OSG::NodeRecPtr lit = OSG::Node::create();
    lit->setCore(OSG::Group::create());
    root->addChild(lit);

    OSGU::TextLabelParams params;
    params.planeSize = 6.f; // beyond the view on every side
    params.text = "";
    lit->addChild(OSGU::makeTextLabelPlane(params, false));
    render();
    const std::vector<OSG::UInt8> plain = readBGRA(Size, Size);
    lit->clearChildren();

    params.text = "WWW";
    lit->addChild(OSGU::makeTextLabelPlane(params, false));
    render();
    const std::vector<OSG::UInt8> text = readBGRA(Size, Size);

    // The plain plane is one colour; the text's image is blended over it by its alpha, so the
    // glyphs show brighter than the plane while the rest of the plane keeps its colour.
    const RGB planeColor = bgraPixel(plain.data(), Size, Size / 2, Size / 2);
    int glyph = 0, plane = 0, darker = 0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            ASSERT_TRUE(near(bgraPixel(plain.data(), Size, x, y), planeColor)) << x << ", " << y;
            const RGB pixel = bgraPixel(text.data(), Size, x, y);
            glyph += pixel[0] > planeColor[0] + 12;
            plane += near(pixel, planeColor, 4);
            darker += pixel[0] + 8 < planeColor[0];
        }
    EXPECT_LT(planeColor[0], 200);
    EXPECT_GT(glyph, Size * Size / 50);
    EXPECT_GT(plane, Size * Size / 2);
    EXPECT_EQ(darker, 0);
    // Seen from behind (flipped away from the camera) the label is culled: the background shows.
    lit->clearChildren();
    lit->addChild(OSGU::makeTextLabelPlane(params, true));
    render();
    EXPECT_TRUE(near(bgraPixel(readBGRA(Size, Size).data(), Size, Size / 2, Size / 2), {51, 51, 51}));
}
