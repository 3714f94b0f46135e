// Geometry nodes from vertex lists, and the frame-buffer object maker's attachments.

#include "OSGUFrameBufferObjectMaker.h"
#include "OSGUNodeHelpers.h"
#include "OSGUVertexListGeometryMakers.h"

#include "GeometryTestUtil.h"
#include "LogCapture.h"

#include "OSGLineChunk.h"
#include "OSGMultiPassMaterial.h"
#include "OSGPointChunk.h"
#include "OSGPolygonChunk.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleTexturedMaterial.h"
#include "OSGTextureBuffer.h"
#include "OSGTextureObjChunk.h"

#include <gtest/gtest.h>

using namespace OSGUTest;

namespace {

// Three positions in the plane z = 0, counter-clockwise seen from +z. The tests below measure
// their colour, normal and index counts against these three.
const std::vector<OSG::Pnt3f> triangle = {OSG::Pnt3f(0, 0, 0), OSG::Pnt3f(1, 0, 0), OSG::Pnt3f(0, 1, 0)};

// Null for a null node as well as for a core of another kind, so one check by the caller covers
// both.
OSG::Geometry* geometryOf(OSG::Node* node)
{
    return node ? dynamic_cast<OSG::Geometry*>(node->getCore()) : nullptr;
}

// Null when the material is not a chunk material or has no chunk of this class. The tests also use
// that null as proof that a setting was left out.
template <class Chunk>
Chunk* chunkOf(OSG::Material* material)
{
    OSG::ChunkMaterial* chunks = dynamic_cast<OSG::ChunkMaterial*>(material);
    return chunks ? dynamic_cast<Chunk*>(chunks->find(Chunk::getClassType())) : nullptr;
}

// A null property gives an empty list, so callers can't tell a missing property from an empty one.
std::vector<OSG::Color3f> colors(const OSG::GeoVectorProperty* property)
{
    std::vector<OSG::Color3f> values;
    if (property)
        for (OSG::SizeT i = 0; i < property->size(); ++i)
            values.push_back(property->getValue<OSG::Color3f>(i));
    return values;
}

} // namespace

TEST(VertexListMakers, FullFormKeepsTheListsAndTheMaterialChoices)
{
    const std::vector<OSG::Color3f> rgb = {OSG::Color3f(1, 0, 0), OSG::Color3f(0, 1, 0), OSG::Color3f(0, 0, 1)};
    const std::vector<OSG::Vec3f> up = {OSG::Vec3f(0, 0, 1), OSG::Vec3f(0, 0, 1), OSG::Vec3f(0, 0, 1)};
    // The six indices draw the same triangle twice, the second time with the opposite winding, and
    // must end up as one primitive of length 6. Bias 1 and factor 2 differ so that swapping them
    // would be noticed.
    OSG::NodeRecPtr node =
        OSGU::makeGeometryNode(triangle, rgb, {0, 1, 2, 2, 1, 0}, GL_TRIANGLES, 1.f, 2.f, "tri", false, 0.5f, up);
    EXPECT_EQ(OSGU::getNodeName(node), "tri");
    OSG::Geometry* geometry = geometryOf(node);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(integrals(geometry->getTypes()), (std::vector<OSG::UInt32>{GL_TRIANGLES}));
    EXPECT_EQ(integrals(geometry->getLengths()), (std::vector<OSG::UInt32>{6}));
    EXPECT_EQ(integrals(geometry->getIndices()), (std::vector<OSG::UInt32>{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(points(geometry->getPositions()), triangle);
    EXPECT_EQ(colors(geometry->getColors()), rgb);
    EXPECT_EQ(vectors(geometry->getNormals()), up);

    OSG::SimpleMaterial* material = dynamic_cast<OSG::SimpleMaterial*>(geometry->getMaterial());
    ASSERT_NE(material, nullptr);
    EXPECT_FALSE(material->getLit());
    EXPECT_FLOAT_EQ(material->getTransparency(), 0.5f);
    OSG::PolygonChunk* offset = chunkOf<OSG::PolygonChunk>(material);
    ASSERT_NE(offset, nullptr);
    EXPECT_FLOAT_EQ(offset->getOffsetBias(), 1.f);
    EXPECT_FLOAT_EQ(offset->getOffsetFactor(), 2.f);
    EXPECT_TRUE(offset->getOffsetFill());

    // With the last flag set, the node gets a multi-pass material of two passes in place of the
    // simple one. The null name must read back as an empty string.
    OSG::NodeRecPtr seeThrough = OSGU::makeTrianglesNode(triangle, rgb, {0, 1, 2}, 0, 0, nullptr, true);
    OSG::MultiPassMaterial* passes = dynamic_cast<OSG::MultiPassMaterial*>(geometryOf(seeThrough)->getMaterial());
    ASSERT_NE(passes, nullptr);
    EXPECT_EQ(passes->getMFMaterials()->size(), 2u);
    EXPECT_EQ(OSGU::getNodeName(seeThrough), "");
}

TEST(VertexListMakers, ColoursAndNormalsNeedOneForEveryPosition)
{
    struct Case
    {
        std::size_t colors, normals;
        bool hasColors, hasNormals;
    };
    // Against three positions, 2 colours and 2 normals are too few and both are dropped. With 3
    // and 0 the colours stay and the normals are absent, so each list is judged by itself. With 5
    // and 4 both are kept but cut to 3.
    for (const Case& c : {Case{2, 2, false, false}, Case{3, 0, true, false}, Case{5, 4, true, true}}) {
        const std::vector<OSG::Color3f> given(c.colors, OSG::Color3f(0.5f, 0.5f, 0.5f));
        const std::vector<OSG::Vec3f> normals(c.normals, OSG::Vec3f(0, 1, 0));
        OSG::NodeRecPtr node = OSGU::makeTrianglesNode(triangle, given, {0, 1, 2}, 0, 0, "n", false, normals);
        OSG::Geometry* geometry = geometryOf(node);
        // More than enough: the first ones only.
        EXPECT_EQ(colors(geometry->getColors()).size(), c.hasColors ? 3u : 0u);
        EXPECT_EQ(vectors(geometry->getNormals()).size(), c.hasNormals ? 3u : 0u);
        // No offset, no transparency: no polygon chunk, an opaque material.
        EXPECT_EQ(chunkOf<OSG::PolygonChunk>(geometry->getMaterial()), nullptr);
        // The unchecked cast relies on the see-through flag being false in the call above, which
        // gives a simple material.
        EXPECT_FLOAT_EQ(static_cast<OSG::SimpleMaterial*>(geometry->getMaterial())->getTransparency(), 0.f);
    }
}

TEST(VertexListMakers, LinesStripsAndPoints)
{
    // One position is too short for a line or a strip, while points are refused only when there
    // are none. The same list therefore serves as a valid case further down.
    const std::vector<OSG::Pnt3f> one = {OSG::Pnt3f(0, 0, 0)};
    EXPECT_FALSE(OSGU::makeLinesNode(one, {}, 1, 0, 0, "l", false));
    EXPECT_FALSE(OSGU::makeLineStripNode(one, {}, 1, 0, 0, "s", false, true));
    EXPECT_FALSE(OSGU::makePointsNode({}, {}, 1, 0, 0, "p", false, false, true));

    struct Case
    {
        const char* what;
        OSG::NodeRecPtr node;
        GLenum type;
        std::size_t count;
    };
    // The array owns its nodes until the test ends, which the checks after the loop need: they go
    // back to entry 0 for the lines and entry 3 for the point.
    const Case cases[] = {
        {"lines", OSGU::makeLinesNode(triangle, {}, 3, 1, 1, "l", false), GL_LINES, 3},
        {"open strip", OSGU::makeLineStripNode(triangle, {}, 3, 0, 0, "s", false, false), GL_LINE_STRIP, 3},
        {"loop", OSGU::makeLineStripNode(triangle, {}, 3, 0, 0, "s", false, true), GL_LINE_LOOP, 3},
        {"one point", OSGU::makePointsNode(one, {}, 4, 1, 1, "p", true, false, false), GL_POINTS, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OSG::Geometry* geometry = geometryOf(c.node);
        ASSERT_NE(geometry, nullptr);
        EXPECT_EQ(integrals(geometry->getTypes()), (std::vector<OSG::UInt32>{c.type}));
        EXPECT_EQ(integrals(geometry->getLengths()), (std::vector<OSG::UInt32>{static_cast<OSG::UInt32>(c.count)}));
        // These calls pass no index list, so the maker has to number the positions in order: 0, 1,
        // 2 for three of them and 0 for the single point.
        std::vector<OSG::UInt32> sequence(c.count);
        for (std::size_t i = 0; i < c.count; ++i)
            sequence[i] = static_cast<OSG::UInt32>(i);
        EXPECT_EQ(integrals(geometry->getIndices()), sequence);
        EXPECT_FALSE(static_cast<OSG::SimpleMaterial*>(geometry->getMaterial())->getLit());
    }

    OSG::Material* lines = geometryOf(cases[0].node)->getMaterial();
    ASSERT_NE(chunkOf<OSG::LineChunk>(lines), nullptr);
    EXPECT_FLOAT_EQ(chunkOf<OSG::LineChunk>(lines)->getWidth(), 3.f);
    EXPECT_TRUE(chunkOf<OSG::LineChunk>(lines)->getSmooth());
    // A polygon chunk exists here because the call asks for an offset of 1, 1. The offset must be
    // switched on for lines and not for fills, unlike the triangles of the first test.
    ASSERT_NE(chunkOf<OSG::PolygonChunk>(lines), nullptr);
    EXPECT_TRUE(chunkOf<OSG::PolygonChunk>(lines)->getOffsetLine());
    EXPECT_FALSE(chunkOf<OSG::PolygonChunk>(lines)->getOffsetFill());

    OSG::Geometry* point = geometryOf(cases[3].node);
    EXPECT_FALSE(point->getDlistCache());
    // The chunk is asserted before its size and smoothing are read, as chunkOf may return null.
    ASSERT_NE(chunkOf<OSG::PointChunk>(point->getMaterial()), nullptr);
    EXPECT_FLOAT_EQ(chunkOf<OSG::PointChunk>(point->getMaterial())->getSize(), 4.f);
    EXPECT_TRUE(chunkOf<OSG::PointChunk>(point->getMaterial())->getSmooth());
    EXPECT_TRUE(chunkOf<OSG::PolygonChunk>(point->getMaterial())->getOffsetPoint());
}

TEST(VertexListMakers, TexturedTrianglesNeedIndicesCoordinatesAndAnImage)
{
    OSG::ImageRecPtr image = OSG::Image::create();
    image->set(OSG::Image::OSG_RGB_PF, 2, 2);
    const std::vector<OSG::Vec2f> coords = {OSG::Vec2f(0, 0), OSG::Vec2f(1, 0), OSG::Vec2f(0, 1)};
    // Each of the three refused calls breaks one condition: two indices don't make a triangle, one
    // coordinate can't serve three positions, and the image is null. The call after them meets all
    // three and gives a node.
    EXPECT_FALSE(OSGU::makeTexturedTrianglesNode(triangle, coords, image, {0, 1}, 0, 0, "t", false));
    EXPECT_FALSE(OSGU::makeTexturedTrianglesNode(triangle, {OSG::Vec2f(0, 0)}, image, {0, 1, 2}, 0, 0, "t", false));
    EXPECT_FALSE(OSGU::makeTexturedTrianglesNode(triangle, coords, nullptr, {0, 1, 2}, 0, 0, "t", false));

    OSG::NodeRecPtr node = OSGU::makeTexturedTrianglesNode(triangle, coords, image, {0, 1, 2}, 0, 0, "t", false);
    OSG::Geometry* geometry = geometryOf(node);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->getTexCoords()->size(), 3u);
    EXPECT_EQ(geometry->getColors(), nullptr);
    OSG::SimpleTexturedMaterial* material = dynamic_cast<OSG::SimpleTexturedMaterial*>(geometry->getMaterial());
    ASSERT_NE(material, nullptr);
    // Compares pointers: the material must refer to the caller's image and not to a copy of it.
    EXPECT_EQ(material->getImage(), image.get());
    EXPECT_EQ(material->getMinFilter(), static_cast<GLenum>(GL_NEAREST_MIPMAP_NEAREST));
    EXPECT_EQ(material->getMagFilter(), static_cast<GLenum>(GL_NEAREST));
}

TEST(FrameBufferObjectMaker, ColourAndDepthTexturesAsAsked)
{
    // Width and height differ so that an exchange of the two would show in the object and in its
    // images.
    OSG::FrameBufferObjectRecPtr fbo =
        OSGU::makeFrameBufferObject(64, 32, true, false, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8);
    ASSERT_TRUE(fbo);
    EXPECT_EQ(fbo->getWidth(), 64);
    EXPECT_EQ(fbo->getHeight(), 32);
    EXPECT_TRUE(fbo->getPostProcessOnDeactivate());
    ASSERT_EQ(fbo->getMFDrawBuffers()->size(), 1u);
    EXPECT_EQ((*fbo->getMFDrawBuffers())[0], static_cast<GLenum>(GL_COLOR_ATTACHMENT0));

    ASSERT_EQ(fbo->getMFColorAttachments()->size(), 1u);
    OSG::TextureBuffer* color = dynamic_cast<OSG::TextureBuffer*>(fbo->getColorAttachments(0));
    ASSERT_NE(color, nullptr);
    // The colour buffer is read back and the depth buffer below is not, so the two are set
    // independently.
    EXPECT_TRUE(color->getReadBack());
    OSG::TextureObjChunk* colorTexture = color->getTexture();
    ASSERT_NE(colorTexture, nullptr);
    EXPECT_EQ(colorTexture->getInternalFormat(), static_cast<GLenum>(GL_RGBA8));
    EXPECT_EQ(colorTexture->getExternalFormat(), static_cast<GLenum>(GL_RGBA));
    EXPECT_EQ(colorTexture->getMinFilter(), static_cast<GLenum>(GL_NEAREST));
    EXPECT_EQ(colorTexture->getWrapS(), static_cast<GLenum>(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(colorTexture->getImage()->getWidth(), 64);
    EXPECT_EQ(colorTexture->getImage()->getHeight(), 32);

    OSG::TextureBuffer* depth = dynamic_cast<OSG::TextureBuffer*>(fbo->getDepthAttachment());
    ASSERT_NE(depth, nullptr);
    EXPECT_FALSE(depth->getReadBack());
    // The call names formats for the colour only. The depth texture stores 24 bits of depth with 8
    // of stencil, while its image is declared as depth alone, in floats.
    EXPECT_EQ(depth->getTexture()->getInternalFormat(), static_cast<GLenum>(GL_DEPTH24_STENCIL8));
    EXPECT_EQ(depth->getTexture()->getExternalFormat(), static_cast<GLenum>(GL_DEPTH_COMPONENT));
    EXPECT_EQ(depth->getTexture()->getImage()->getDataType(), static_cast<OSG::Int32>(GL_FLOAT));
}

TEST(FrameBufferObjectMaker, ASizeOutsideTheObjectsRangeGivesNone)
{
    struct Case
    {
        OSG::UInt32 width, height;
    };
    // A zero on either side is refused, and so is a width too large for 16 bits. Cut down to 16
    // bits, 70000 would become 70000 - 65536 = 4464 and pass for a usable size.
    for (const Case& c : {Case{0, 16}, Case{16, 0}, Case{70000, 16}}) {
        VyrTest::LogCapture log;
        EXPECT_FALSE(OSGU::makeFrameBufferObject(c.width, c.height, true, true, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8));
        // The refusal must also be logged, in a line that starts with ERROR.
        EXPECT_EQ(log.find("OSGU::makeFrameBufferObject").rfind("ERROR", 0), 0u);
    }
}
