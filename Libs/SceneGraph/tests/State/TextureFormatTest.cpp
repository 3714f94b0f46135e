// The formats a texture object uploads its image with.
#include "OSGImage.h"
#include "OSGTextureObjChunk.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

// Checks which storage format, upload format and component type a texture chunk reports for its
// image. The table drives the first test: each row describes an image and the three GL values
// expected from it. The second test covers a chunk without an image and one whose formats were set
// by hand. No window is made, since the formats are worked out without drawing.
struct FormatCase
{
    UInt32 pixelFormat;
    Int32  dataType;
    GLenum internalFormat;
    GLenum externalFormat;
    GLenum type;
};

// The channel order of an image shows only in the external format: BGRA bytes are stored as
// GL_RGBA8 but uploaded as GL_BGRA.
const FormatCase kDerived[] = {
    {Image::OSG_RGB_PF, Image::OSG_UINT8_IMAGEDATA, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {Image::OSG_BGRA_PF, Image::OSG_UINT8_IMAGEDATA, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
    // Float data keeps its range: 32-bit float storage with the same channels.
    {Image::OSG_RGB_PF, Image::OSG_FLOAT32_IMAGEDATA, GL_RGB32F, GL_RGB, GL_FLOAT},
    {Image::OSG_RGBA_PF, Image::OSG_FLOAT32_IMAGEDATA, GL_RGBA32F, GL_RGBA, GL_FLOAT},
    {Image::OSG_RGBA_PF, Image::OSG_FLOAT16_IMAGEDATA, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
    {Image::OSG_L_PF, Image::OSG_FLOAT32_IMAGEDATA, GL_LUMINANCE32F_ARB, GL_LUMINANCE, GL_FLOAT},
    // GL_INTENSITY is no upload format.
    {Image::OSG_I_PF, Image::OSG_UINT8_IMAGEDATA, GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {Image::OSG_RGBA16F_PF, Image::OSG_FLOAT16_IMAGEDATA, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
    {Image::OSG_DEPTH_PF, Image::OSG_FLOAT32_IMAGEDATA, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
    {Image::OSG_DEPTH_STENCIL_PF, Image::OSG_UINT32_IMAGEDATA, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL,
     GL_UNSIGNED_INT_24_8},
};

TEST(TextureFormats, DerivedFromTheImage)
{
    for(const FormatCase& c : kDerived)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.pixelFormat << "/" << c.dataType);
        ImageRecPtr image = Image::create();
        // The image is 2 x 2 with no pixel data passed, as only its pixel format and data type
        // matter here.
        ASSERT_TRUE(image->set(c.pixelFormat, 2, 2, 1, 1, 1, 0.0, nullptr, c.dataType, false));
        TextureObjChunkRecPtr texture = TextureObjChunk::create();
        texture->setImage(image);
        GLenum internalFormat = 0, externalFormat = 0, type = 0;
        texture->determineFormats(internalFormat, externalFormat, type);
        EXPECT_EQ(internalFormat, c.internalFormat);
        EXPECT_EQ(externalFormat, c.externalFormat);
        EXPECT_EQ(type, c.type);
    }
}

TEST(TextureFormats, SetFormatsWinAndNoImageGivesNone)
{
    TextureObjChunkRecPtr texture        = TextureObjChunk::create();
    // Starting at 1 rather than at GL_NONE, which is 0, shows that the call really writes its
    // results.
    GLenum                internalFormat = 1, externalFormat = 1;
    texture->determineFormats(internalFormat, externalFormat);
    EXPECT_EQ(internalFormat, GLenum(GL_NONE));
    EXPECT_EQ(externalFormat, GLenum(GL_NONE));

    ImageRecPtr image = Image::create();
    image->set(Image::OSG_DEPTH_STENCIL_PF, 2, 2, 1, 1, 1, 0.0, nullptr, Image::OSG_UINT32_IMAGEDATA, false);
    texture->setImage(image);
    texture->setInternalFormat(GL_DEPTH24_STENCIL8);
    // This differs on purpose from the GL_DEPTH_STENCIL that the table expects for the same kind
    // of image.
    texture->setExternalFormat(GL_DEPTH_COMPONENT);
    GLenum type = 0;
    texture->determineFormats(internalFormat, externalFormat, type);
    EXPECT_EQ(internalFormat, GLenum(GL_DEPTH24_STENCIL8));
    EXPECT_EQ(externalFormat, GLenum(GL_DEPTH_COMPONENT));
    // The type follows the external format that was set: the packed GL_UNSIGNED_INT_24_8 goes only
    // with GL_DEPTH_STENCIL, so a plain depth upload of 32-bit data takes GL_UNSIGNED_INT.
    EXPECT_EQ(type, GLenum(GL_UNSIGNED_INT));
}

} // namespace
