// Frame-buffer objects as data: attachments, draw buffers and resizing with the images
// behind them; and the backgrounds and foregrounds used by stages and viewports.
#include "OSGDepthClearBackground.h"
#include "OSGForeground.h"
#include "OSGFrameBufferObject.h"
#include "OSGGradientBackground.h"
#include "OSGImage.h"
#include "OSGPassiveBackground.h"
#include "OSGRenderBuffer.h"
#include "OSGSolidBackground.h"
#include "OSGTextureBuffer.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

// A slot index past the end of the attachment list is valid: the list grows to hold it, and the
// skipped slots read back as null. Setting slot 2 on a new object therefore gives three entries,
// with 0 and 1 empty.
TEST(FrameBufferObject, ColorAttachmentsGrowWithEmptyEntries)
{
    FrameBufferObjectRecPtr fbo    = FrameBufferObject::create();
    TextureBufferRecPtr     color2 = TextureBuffer::create();
    fbo->setColorAttachment(color2, 2);
    // Fatal on mismatch, because the lookups of slots 0 and 2 below need three entries to exist.
    ASSERT_EQ(fbo->getMFColorAttachments()->size(), 3u);
    EXPECT_EQ(fbo->getColorAttachments(0), nullptr);
    EXPECT_EQ(fbo->getColorAttachments(2), color2.get());
    fbo->setColorAttachment(nullptr, 2);
    // Clearing the slot drops the object's reference, so the local pointer holds the last one.
    EXPECT_EQ(color2->getRefCount(), 1);
    fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0 + 1);
    // GL_COLOR_ATTACHMENT0 is 0x8CE0, so the second attachment's enum is 0x8CE1.
    EXPECT_EQ(fbo->getDrawBuffers(0), GLenum(0x8CE1));
    EXPECT_FALSE(fbo->getPostProcessOnDeactivate());
}

// One resizeAll call has to reach the object's own size, each attached buffer and the images
// behind the textures, while leaving formats and the lack of client memory as they were.
TEST(FrameBufferObject, ResizeAllResizesAttachmentsAndImages)
{
    FrameBufferObjectRecPtr fbo = FrameBufferObject::create();

    ImageRecPtr colorImage = Image::create();
    colorImage->set(Image::OSG_RGBA_PF, 16, 16);
    TextureObjChunkRecPtr colorTexture = TextureObjChunk::create();
    colorTexture->setImage(colorImage);
    TextureBufferRecPtr colorBuffer = TextureBuffer::create();
    colorBuffer->setTexture(colorTexture);
    colorBuffer->setReadBack(true);
    fbo->setColorAttachment(colorBuffer, 0);

    ImageRecPtr floatImage = Image::create(); // a render target without client memory
    // The null data and the final false give the image a size and format but no pixels.
    floatImage->set(Image::OSG_RGB_PF, 16, 16, 1, 1, 1, 0.0, nullptr, Image::OSG_FLOAT32_IMAGEDATA, false);
    TextureObjChunkRecPtr floatTexture = TextureObjChunk::create();
    floatTexture->setImage(floatImage);
    TextureBufferRecPtr floatBuffer = TextureBuffer::create();
    floatBuffer->setTexture(floatTexture);
    fbo->setColorAttachment(floatBuffer, 1);

    RenderBufferRecPtr depth = RenderBuffer::create();
    depth->setInternalFormat(GL_DEPTH_COMPONENT24);
    fbo->setDepthAttachment(depth);
    FrameBufferObjectRecPtr other = FrameBufferObject::create();
    other->setDepthAttachment(depth); // shared by two objects
    // The local pointer and the two frame-buffer objects hold one reference each.
    EXPECT_EQ(depth->getRefCount(), 3);

    fbo->resizeAll(640, 480);
    EXPECT_EQ(fbo->getWidth(), 640);
    EXPECT_EQ(fbo->getHeight(), 480);
    EXPECT_EQ(colorBuffer->getWidth(), 640);
    EXPECT_EQ(depth->getHeight(), 480);
    EXPECT_EQ(colorImage->getWidth(), 640);
    EXPECT_EQ(colorImage->getHeight(), 480);
    // The pixel store must grow with the size fields: from 16 x 16 x 4 = 1,024 bytes to 640 x 480
    // x 4 = 1,228,800.
    EXPECT_EQ(colorImage->getSize(), 640u * 480u * 4u);
    EXPECT_EQ(floatImage->getWidth(), 640);
    // Resizing must not allocate pixels for an image that had none.
    EXPECT_FALSE(floatImage->hasData());
    EXPECT_EQ(depth->getInternalFormat(), GLenum(0x81A6));
}

// Checks the values a new background starts with, then that setters and line edits read back, and
// finally the type relations.
TEST(Backgrounds, ValuesAndTypeChain)
{
    SolidBackgroundRecPtr solid = SolidBackground::create();
    EXPECT_EQ(solid->getClearDepth(), 1.f);
    EXPECT_TRUE(solid->getClearColorBuffer());
    EXPECT_TRUE(solid->getClearDepthBuffer());
    EXPECT_EQ(solid->getAlpha(), 1.f);

    GradientBackgroundRecPtr gradient = GradientBackground::create();
    EXPECT_TRUE(gradient->getType().isDerivedFrom(TileableBackground::getClassType()));
    EXPECT_TRUE(gradient->getTile());
    gradient->addLine(Color3f(0.8f, 0.8f, 0.8f), 0.f);
    gradient->addLine(Color3f(0.21f, 0.21f, 0.21f), 1.f);
    // Fatal on mismatch, since position 1 is read next.
    ASSERT_EQ(gradient->getNLines(), 2u);
    EXPECT_EQ(gradient->getPosition(1), 1.f);
    EXPECT_EQ(gradient->getColor(0), Color3f(0.8f, 0.8f, 0.8f));
    gradient->setTile(false);
    EXPECT_FALSE(gradient->getTile());
    gradient->clearLines();
    EXPECT_EQ(gradient->getNLines(), 0u);

    PassiveBackgroundRecPtr passive = PassiveBackground::create();
    passive->setClearFrameBufferObject(true);
    EXPECT_TRUE(passive->getClearFrameBufferObject());
    EXPECT_TRUE(DepthClearBackground::create()->getType().isDerivedFrom(Background::getClassType()));
    // Only the class type is queried here, as an abstract type has no instance to create.
    EXPECT_TRUE(Foreground::getClassType().isAbstract());
}

} // namespace
