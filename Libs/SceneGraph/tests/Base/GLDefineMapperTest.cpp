// GL constants by name and back: core and extension spellings, the name a value is
// written with, and what unknown names and values give.
#include "OSGGLDefineMapper.h"
#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

using namespace OSG;
using OSGTest::SceneGraphLogCapture;

// Several spellings may share a value, but each value is written with one name. GL_RGBA32F_ARB
// reads as 0x8814, is written as GL_RGBA32F, and that name reads as 0x8814 again.
TEST(GLDefineMapper, NamesAndValuesBothWays)
{
    struct Case
    {
        const char* name;
        GLenum      value;
        const char* written; // what toString gives for the value
    };
    const Case cases[] = {
        {"GL_RGBA32F", 0x8814, "GL_RGBA32F"},
        {"GL_RGBA32F_ARB", 0x8814, "GL_RGBA32F"},
        {"GL_RGB32F_ARB", 0x8815, "GL_RGB32F"},
        {"GL_RGBA16F_ARB", 0x881A, "GL_RGBA16F"},
        {"GL_RGB16F", 0x881B, "GL_RGB16F"},
        {"GL_LUMINANCE8", 0x8040, "GL_LUMINANCE8"},
        {"GL_RGB8", 0x8051, "GL_RGB8"},
        {"GL_RGBA8", 0x8058, "GL_RGBA8"},
        {"GL_RGBA", 0x1908, "GL_RGBA"},
        {"GL_INTENSITY", 0x8049, "GL_INTENSITY"},
        {"GL_FLOAT", 0x1406, "GL_FLOAT"},
        {"GL_HALF_FLOAT_ARB", 0x140B, "GL_HALF_FLOAT"},
        {"GL_UNSIGNED_BYTE", 0x1401, "GL_UNSIGNED_BYTE"},
        {"GL_DEPTH_COMPONENT24", 0x81A6, "GL_DEPTH_COMPONENT24"},
        {"GL_TEXTURE_RECTANGLE_ARB", 0x84F5, "GL_TEXTURE_RECTANGLE"},
        {"GL_COLOR_ATTACHMENT3_EXT", 0x8CE3, "GL_COLOR_ATTACHMENT3"},
        {"GL_CLAMP", 0x2900, "GL_CLAMP"},
        {"GL_NONE", 0, "GL_NONE"},
    };
    // One capture spans the whole table, so a warning from any row fails the check after the loop.
    SceneGraphLogCapture log(LOG_WARNING);
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // GL_NONE is 0, the same value fromString gives for an unknown name, so only hasName can
        // tell the two apart.
        EXPECT_TRUE(GLDefineMapper::the()->hasName(c.name));
        EXPECT_EQ(GLDefineMapper::the()->fromString(c.name), c.value);
        EXPECT_EQ(GLDefineMapper::the()->toString(c.value), c.written);
        EXPECT_EQ(GLDefineMapper::the()->fromString(GLDefineMapper::the()->toString(c.value)), c.value);
    }
    EXPECT_TRUE(log.pieces().empty());
}

TEST(GLDefineMapper, UnknownNamesGiveNoneWithAWarningAndUnknownValuesTheirHexText)
{
    // Matching is exact: wrong case, a trailing space, a missing prefix and an empty name all
    // count as unknown.
    for(const char* name : {"gl_rgba32f", "GL_RGBA32F ", "RGBA32F", "", "GL_NO_SUCH_FORMAT"})
    {
        SCOPED_TRACE(name);
        // A new capture for each name, so a warning for an earlier one cannot satisfy this check.
        SceneGraphLogCapture log(LOG_WARNING);
        EXPECT_FALSE(GLDefineMapper::the()->hasName(name));
        EXPECT_EQ(GLDefineMapper::the()->fromString(std::string(name)), GLenum(GL_NONE));
        EXPECT_TRUE(log.warned("GLDefineMapper::fromString"));
    }
    SceneGraphLogCapture log(LOG_WARNING);
    // A null name gives GL_NONE just as an unknown one does.
    EXPECT_EQ(GLDefineMapper::the()->fromString(nullptr), GLenum(GL_NONE));
    // An unknown value is still written as text, with a lower-case 0x and upper-case digits, up to
    // the full 32 bits.
    EXPECT_EQ(GLDefineMapper::the()->toString(0x1234), "0x1234");
    EXPECT_EQ(GLDefineMapper::the()->toString(0xFFFFFFFFu), "0xFFFFFFFF");
}
