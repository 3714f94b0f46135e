// The geometry of a PLY file: point clouds, computed and given normals, the primitive runs and
// their indices, the plain and the textured material, colours with alpha.

#include "OSGImage.h"
#include "OSGName.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleTexturedMaterial.h"
#include "PlyFiles.h"
#include "PlyGeometryBuilder.h"

#include <algorithm>

namespace {

using namespace PlyFiles;

// A second list per face, to be declared after the index list. The face line "3 0 1 2 6 0 0 1 0 1
// 1" is then a triangle over vertices 0, 1 and 2, followed by six numbers: one pair of coordinates
// per corner.
const std::string texList = "property list uchar float texcoord\n";

class PlyGeometry : public ReaderTest
{
protected:
    static OSG::Material* materialOf(OSG::Node* node) { return geometryOf(node)->getMaterial(); }
};

// Compares per component with a tolerance, since normalising rounds: 3/5 and 4/5 have no exact
// float value.
void expectNear(const OSG::Vec3f& actual, const OSG::Vec3f& expected)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-5) << "component " << k;
}

// A file without a face element is a point cloud; so is one whose face element holds no face.
TEST_F(PlyGeometry, PointCloudsAreOnePointRunOverAllVertices)
{
    const std::string vertices =
        "element vertex 3\n" + xyz + "property float nx\nproperty float ny\nproperty float nz\n";
    // Each line is a position followed by a normal. (0,0,2) has length 2 and becomes (0,0,1);
    // (3,4,0) has length 5 and becomes (0.6,0.8,0).
    const std::string body = "0 0 0 0 0 2\n1 0 0 3 4 0\n0 1 0 0 0 0\n";
    // A face element with a count of 0 adds nothing to the data, so both headers go with the same
    // body.
    for (const std::string& faces : {std::string(), "element face 0\n" + indexList}) {
        SCOPED_TRACE(faces.empty() ? "no face element" : "empty face element");
        OSG::NodeRecPtr node = read(ascii(vertices + faces, body));
        ASSERT_NE(node, nullptr);
        const GeometryValues v = valuesOf(node);
        EXPECT_EQ(v.types, (std::vector<unsigned>{GL_POINTS}));
        EXPECT_EQ(v.lengths, (std::vector<unsigned>{3}));
        // Without an index the single run walks through the vertices in file order.
        EXPECT_EQ(geometryOf(node)->getIndices(), nullptr);
        EXPECT_EQ(v.positions.size(), 3u);
        // Given normals are normalised; a zero normal stays as it is.
        ASSERT_EQ(v.normals.size(), 3u);
        expectNear(v.normals[0], {0, 0, 1});
        expectNear(v.normals[1], {0.6f, 0.8f, 0});
        expectNear(v.normals[2], {0, 0, 0});
        EXPECT_FALSE(log.contains("Computing normals"));
        // Without colours the cloud is white.
        EXPECT_EQ(v.colours, (std::vector<OSG::Vec3f>(3, OSG::Vec3f(1, 1, 1))));
        auto* material = dynamic_cast<OSG::SimpleMaterial*>(materialOf(node));
        ASSERT_NE(material, nullptr);
        // A textured material is a SimpleMaterial too and would pass the cast above, so it has to
        // be ruled out separately.
        EXPECT_EQ(dynamic_cast<OSG::SimpleTexturedMaterial*>(material), nullptr);
        EXPECT_TRUE(material->getLit());
        EXPECT_EQ(logged("Points:          "), "3");
        EXPECT_EQ(logged("Vertices:        "), "3");
    }
}

TEST_F(PlyGeometry, MissingNormalsAreComputedWeightedByFaceArea)
{
    // Two triangles sharing the edge 0-1: a small one in the xy plane, a large one in the xz plane;
    // vertex 4 lies on no face.
    OSG::NodeRecPtr node = read(ascii("element vertex 5\n" + xyz + "element face 2\n" + indexList,
                                      "0 0 0\n1 0 0\n0 1 0\n0 0 -3\n5 5 5\n3 0 1 2\n3 0 3 1\n"));
    ASSERT_NE(node, nullptr);
    const GeometryValues v = valuesOf(node);
    ASSERT_EQ(v.normals.size(), 5u);
    // Face normals (1,0,0)x(0,1,0) = (0,0,1) and (0,0,-3)x(1,0,0) = (0,-3,0).
    const float w = 1.0f / std::sqrt(10.0f);
    expectNear(v.normals[0], {0, -3 * w, w});
    expectNear(v.normals[1], {0, -3 * w, w});
    // Vertex 2 belongs to the small face only and vertex 3 to the large one only, so each gets
    // that face's direction at unit length.
    expectNear(v.normals[2], {0, 0, 1});
    expectNear(v.normals[3], {0, -1, 0});
    // No face touches vertex 4. Its sum stays zero, and it gets the default that the log counts
    // separately.
    expectNear(v.normals[4], {0, 0, 1});
    EXPECT_TRUE(log.contains("\nComputing normals for PLY model..."));
    EXPECT_TRUE(log.contains("4 normal(s) computed"));
    EXPECT_TRUE(log.contains("1 normal(s) with length 0; using (0,0,1) as default"));
    // The flag is set although the file holds no normals: computed ones count as well.
    EXPECT_TRUE(reader.getFlags().hasNormals);
}

TEST_F(PlyGeometry, FacesBecomeRunsOfPointsLinesTrianglesAndQuadsInThatOrder)
{
    // The seven faces are, in file order, a quad, a triangle, a pentagon, a line, a point, an
    // empty face and another triangle. The pentagon and the empty face turn up in no run.
    OSG::NodeRecPtr node = read(ascii("element vertex 6\n" + xyz + "element face 7\n" + indexList,
                                      "0 0 0\n1 0 0\n1 1 0\n0 1 0\n2 0 0\n2 1 0\n"
                                      "4 0 1 2 3\n3 0 1 2\n5 0 1 2 3 4\n2 4 5\n1 5\n0\n3 1 4 5\n"));
    ASSERT_NE(node, nullptr);
    const GeometryValues v = valuesOf(node);
    EXPECT_EQ(v.types, (std::vector<unsigned>{GL_POINTS, GL_LINES, GL_TRIANGLES, GL_QUADS}));
    // Lengths count indices, not primitives: two triangles make 6. Their sum, 1 + 2 + 6 + 4 = 13,
    // is the size of the index list.
    EXPECT_EQ(v.lengths, (std::vector<unsigned>{1, 2, 6, 4}));
    // Split by run this reads 5, then 4 5, then 0 1 2 1 4 5, then 0 1 2 3. Within a run the faces
    // keep their file order, so the triangle over 0, 1, 2 precedes the one over 1, 4, 5.
    EXPECT_EQ(v.indices, (std::vector<unsigned>{5, 4, 5, 0, 1, 2, 1, 4, 5, 0, 1, 2, 3}));
    EXPECT_FALSE(v.multiIndexed);
    EXPECT_EQ(logged("Points:          "), "1");
    EXPECT_EQ(logged("Lines:           "), "1");
    // The log counts primitives, so the run of six indices is reported as 2.
    EXPECT_EQ(logged("Triangles:       "), "2");
    EXPECT_EQ(logged("Quads:           "), "1");
    // The name counts the faces of the file, including the two that are not drawn.
    EXPECT_STREQ(OSG::getName(geometryOf(node)), "Geometry consists of 6 points and 7 faces");
}

// Faces all of one kind give one run whose indices are the file's, in file order; one face of
// another kind, a face that is left out or a dropped face sends the mesh the grouping way.
TEST_F(PlyGeometry, FacesOfOneKindKeepTheFilesIndexOrder)
{
    struct Case
    {
        const char* name;
        std::string faces;
        std::vector<unsigned> types, lengths, indices;
    };
    // The mesh has four vertices, so index 9 is out of range and its whole face is dropped. The
    // cases with an empty and with a dropped face must give the same result as the plain
    // triangles, which holds both ways of building the index to the same outcome.
    const Case cases[] = {
        {"points", "1 3\n1 0\n", {GL_POINTS}, {2}, {3, 0}},
        {"lines", "2 3 0\n2 1 2\n", {GL_LINES}, {4}, {3, 0, 1, 2}},
        {"triangles", "3 2 1 0\n3 0 2 3\n", {GL_TRIANGLES}, {6}, {2, 1, 0, 0, 2, 3}},
        {"quads", "4 3 2 1 0\n4 0 1 2 3\n", {GL_QUADS}, {8}, {3, 2, 1, 0, 0, 1, 2, 3}},
        {"a face left out", "3 2 1 0\n0\n3 0 2 3\n", {GL_TRIANGLES}, {6}, {2, 1, 0, 0, 2, 3}},
        {"a dropped face", "3 2 1 0\n3 0 2 9\n3 0 2 3\n", {GL_TRIANGLES}, {6}, {2, 1, 0, 0, 2, 3}},
        {"a line first", "2 3 0\n3 2 1 0\n", {GL_LINES, GL_TRIANGLES}, {2, 3}, {3, 0, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each face takes one line, so the number of line ends is the count the header has to
        // announce.
        const std::string count = std::to_string(std::count(c.faces.begin(), c.faces.end(), '\n'));
        OSG::NodeRecPtr node = read(ascii("element vertex 4\n" + xyz + "element face " + count + "\n" + indexList,
                                          "0 0 0\n1 0 0\n1 1 0\n0 1 0\n" + c.faces));
        ASSERT_NE(node, nullptr);
        const GeometryValues v = valuesOf(node);
        EXPECT_EQ(v.types, c.types);
        EXPECT_EQ(v.lengths, c.lengths);
        EXPECT_EQ(v.indices, c.indices);
        EXPECT_EQ(v.positions.size(), 4u);
        EXPECT_EQ(v.normals.size(), 4u);
    }
}

TEST_F(PlyGeometry, TexturedTrianglesAreMultiIndexed)
{
    OSG::NodeRecPtr node = read(
        ascii("comment TextureFile missing.png\nelement vertex 4\n" + xyz + "element face 2\n" + indexList + texList,
              "0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
              "3 0 1 2 6 0 0 1 0 1 1\n3 0 2 3 6 0.5 0.5 1 1 0 1\n"));
    ASSERT_NE(node, nullptr);
    const GeometryValues v = valuesOf(node);
    OSG::Geometry* geometry = geometryOf(node);
    EXPECT_EQ(v.types, (std::vector<unsigned>{GL_TRIANGLES}));
    // The triangles share vertices 0 and 2, so the vertex index repeats them.
    EXPECT_EQ(v.indices, (std::vector<unsigned>{0, 1, 2, 0, 2, 3}));
    // Colours and normals use the very same index object as the positions; only the texture
    // coordinates have their own.
    EXPECT_EQ(geometry->getIndex(OSG::Geometry::ColorsIndex), geometry->getIndices());
    EXPECT_EQ(geometry->getIndex(OSG::Geometry::NormalsIndex), geometry->getIndices());
    // Coordinates are stored per corner and merely counted up. They can't follow the vertex index,
    // because vertex 0 has (0,0) in the first triangle and (0.5,0.5) in the second.
    EXPECT_EQ(v.texIndices, (std::vector<unsigned>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(v.texCoords,
              (std::vector<OSG::Vec4f>{
                  {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}}));
    auto* material = dynamic_cast<OSG::SimpleTexturedMaterial*>(materialOf(node));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getColorMaterial(), GLenum(GL_NONE));
    EXPECT_EQ(material->getMagFilter(), GLenum(GL_NEAREST));
    EXPECT_EQ(material->getEnvMode(), GLenum(GL_REPLACE));
    EXPECT_TRUE(material->getLit());
    // The texture cannot be read: the material keeps an empty image.
    ASSERT_NE(material->getImage(), nullptr);
    // An unreadable texture does not fail the read: the geometry and its textured material are
    // still there, just with nothing in the image.
    EXPECT_EQ(material->getImage()->getWidth(), 0);
}

// Texture coordinates of triangles only, while other runs share the vertex index: every corner of
// the other runs points at one extra zero coordinate, so the two indices stay parallel.
TEST_F(PlyGeometry, TheTextureIsReadFromTheFilesFolder)
{
    OSG::ImageRecPtr image = OSG::Image::create();
    // 4 by 2 pixels with three bytes each make 24 bytes. Width and height differ so that mixing
    // them up would show in the checks below.
    const OSG::UInt8 pixels[4 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255,
                                          0,   0, 0, 9, 9,   9, 1, 2, 3,   4,   5,   6};
    ASSERT_TRUE(image->set(OSG::Image::OSG_RGB_PF, 4, 2, 1, 1, 1, 0.0, pixels));
    // The folder has to exist before the image is written into it.
    std::filesystem::create_directories(files.path() / "tex");
    ASSERT_TRUE(image->write((files.path() / "tex" / "wood.png").c_str()));

    // The name of the PLY file goes down into a folder and back up again, so the texture has to be
    // looked up in the folder that results, next to "tex".
    OSG::NodeRecPtr node = read(
        ascii("comment TextureFile tex/wood.png\nelement vertex 3\n" + xyz + "element face 1\n" + indexList + texList,
              "0 0 0\n1 0 0\n1 1 0\n3 0 1 2 6 0 0 1 0 1 1\n"),
        "meshes/../textured.ply");
    ASSERT_NE(node, nullptr);
    auto* material = dynamic_cast<OSG::SimpleTexturedMaterial*>(materialOf(node));
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->getImage(), nullptr);
    // A texture that could not be read would give width 0, so this size proves that the picture
    // itself was loaded.
    EXPECT_EQ(material->getImage()->getWidth(), 4);
    EXPECT_EQ(material->getImage()->getHeight(), 2);
}

TEST_F(PlyGeometry, TexturedFilesWithOtherRunsIndexEveryCorner)
{
    // The quad and the point carry an empty coordinate list (the closing 0 on their lines); only
    // the triangle brings six numbers.
    OSG::NodeRecPtr node =
        read(ascii("comment TextureFile t.png\nelement vertex 4\n" + xyz + "element face 3\n" + indexList + texList,
                   "0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
                   "4 0 1 2 3 0\n3 0 1 2 6 0.1 0.2 0.3 0.4 0.5 0.6\n1 3 0\n"));
    ASSERT_NE(node, nullptr);
    const GeometryValues v = valuesOf(node);
    EXPECT_EQ(v.types, (std::vector<unsigned>{GL_POINTS, GL_TRIANGLES, GL_QUADS}));
    // The runs are sorted by kind: the point's 3, the triangle's 0 1 2, then the quad's 0 1 2 3.
    EXPECT_EQ(v.indices, (std::vector<unsigned>{3, 0, 1, 2, 0, 1, 2, 3}));
    ASSERT_EQ(v.texIndices.size(), v.indices.size());
    // The triangle's corners have the coordinates 0, 1 and 2. The point's single corner and the
    // quad's four all refer to entry 3, so each position index has a partner.
    EXPECT_EQ(v.texIndices, (std::vector<unsigned>{3, 0, 1, 2, 3, 3, 3, 3}));
    // Three corners of the triangle plus the one shared zero entry.
    ASSERT_EQ(v.texCoords.size(), 4u);
    EXPECT_EQ(v.texCoords[3], OSG::Vec4f(0, 0, 0, 0));
    EXPECT_NEAR(v.texCoords[2][1], 0.6f, 1e-6);
}

TEST_F(PlyGeometry, ShortTextureCoordinateListsArePaddedWithZeros)
{
    // Each triangle should bring six numbers; the first brings three and the second none.
    OSG::NodeRecPtr node =
        read(ascii("comment TextureFile t.png\nelement vertex 3\n" + xyz + "element face 2\n" + indexList + texList,
                   "0 0 0\n1 0 0\n1 1 0\n3 0 1 2 3 0.5 0.25 0.75\n3 2 1 0 0\n"));
    ASSERT_NE(node, nullptr);
    const GeometryValues v = valuesOf(node);
    // The numbers are used up pair by pair: corner 0 gets (0.5, 0.25), corner 1 gets 0.75 and a
    // zero, and everything after that is zero. Each triangle still takes up three entries, so the
    // second one starts at entry 3.
    EXPECT_EQ(v.texCoords,
              (std::vector<OSG::Vec4f>{
                  {0.5f, 0.25f, 0, 0}, {0.75f, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
    EXPECT_EQ(v.texIndices, (std::vector<unsigned>{0, 1, 2, 3, 4, 5}));
}

TEST_F(PlyGeometry, TextureNeedsBothTheCommentAndTheCoordinates)
{
    struct Case
    {
        const char* what;
        std::string comment, faceLists, faceValues;
    };
    // Each case supplies one half of what a texture needs; both must come out as the plain mesh.
    const Case cases[] = {
        {"coordinates without a texture", "", indexList + texList, "3 0 1 2 6 0 0 1 0 1 1\n"},
        {"a texture without coordinates", "comment TextureFile t.png\n", indexList, "3 0 1 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OSG::NodeRecPtr node = read(ascii(c.comment + "element vertex 3\n" + xyz + "element face 1\n" + c.faceLists,
                                          "0 0 0\n1 0 0\n1 1 0\n" + c.faceValues));
        ASSERT_NE(node, nullptr);
        const GeometryValues v = valuesOf(node);
        EXPECT_FALSE(v.multiIndexed);
        EXPECT_EQ(v.indices, (std::vector<unsigned>{0, 1, 2}));
        // The coordinates in the first case are read past but not kept, so no unused array hangs
        // on the geometry.
        EXPECT_TRUE(v.texCoords.empty());
        EXPECT_EQ(dynamic_cast<OSG::SimpleTexturedMaterial*>(materialOf(node)), nullptr);
        EXPECT_NE(dynamic_cast<OSG::SimpleMaterial*>(materialOf(node)), nullptr);
    }
}

TEST_F(PlyGeometry, TextureNamesLeadingOutOfTheFilesFolderAreNotRead)
{
    // These folders need not exist: the path is worked out from the text, with "." and ".." folded
    // away.
    EXPECT_EQ(plyTexturePath("/data/scans", "wood.png"), std::filesystem::path("/data/scans/wood.png"));
    EXPECT_EQ(plyTexturePath("/data/scans", "tex/./wood.png"), std::filesystem::path("/data/scans/tex/wood.png"));
    EXPECT_EQ(plyTexturePath("/data/scans", "tex/../wood.png"), std::filesystem::path("/data/scans/wood.png"));
    // A ".." is fine as long as the result stays below the folder. "tex/../wood.png" does, while
    // "tex/../../wood.png" ends up one level above it. An absolute name would replace the folder
    // altogether. Refused names give an empty path.
    for (const char* outside : {"../wood.png", "tex/../../wood.png", "/etc/passwd", ""})
        EXPECT_TRUE(plyTexturePath("/data/scans", outside).empty()) << outside;

    OSG::NodeRecPtr node = read(ascii("comment TextureFile ../../secret.png\nelement vertex 3\n" + xyz
                                          + "element face 1\n" + indexList + texList,
                                      "0 0 0\n1 0 0\n1 1 0\n3 0 1 2 6 0 0 1 0 1 1\n"));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(log.contains("lies outside the folder"));
    // A refused name is treated like a missing picture: the read goes on, and the textured
    // material is still made.
    EXPECT_NE(dynamic_cast<OSG::SimpleTexturedMaterial*>(materialOf(node)), nullptr);
}

TEST_F(PlyGeometry, AlphaIsKeptInFourComponentColours)
{
    OSG::NodeRecPtr node =
        read(ascii("element vertex 2\n" + xyz
                       + "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n",
                   "0 0 0 255 0 0 128\n1 0 0 0 255 0 255\n"));
    ASSERT_NE(node, nullptr);
    const GeometryValues v = valuesOf(node);
    // Colour and alpha are compared apart from each other; the alpha must not change the three
    // colour components.
    EXPECT_EQ(v.colours, (std::vector<OSG::Vec3f>{{1, 0, 0}, {0, 1, 0}}));
    ASSERT_EQ(v.alphas.size(), 2u);
    EXPECT_FLOAT_EQ(v.alphas[0], 128 / 255.0f);
    EXPECT_FLOAT_EQ(v.alphas[1], 1.0f);

    // Alpha alone: white, with the file's alpha.
    node = read(ascii("element vertex 1\n" + xyz + "property uchar alpha\n", "0 0 0 51\n"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(valuesOf(node).colours, (std::vector<OSG::Vec3f>{{1, 1, 1}}));
    // 51/255 is 0.2. at() throws if no alpha arrived, instead of reading past the end.
    EXPECT_FLOAT_EQ(valuesOf(node).alphas.at(0), 0.2f);
}

// A cloud of many vertices keeps every value where it belongs, the first and the last included.
TEST_F(PlyGeometry, LargeCloudsKeepEveryValue)
{
    // More than 65536 vertices, so a count or index cut to 16 bits would show.
    const std::size_t count = 70000;
    std::string body;
    // Three floats and one byte per vertex make 13 bytes.
    body.reserve(count * 13);
    for (std::size_t i = 0; i < count; ++i)
        body += f32(static_cast<float>(i)) + f32(-static_cast<float>(i)) + f32(0.5f) + u8(static_cast<std::uint8_t>(i));
    OSG::NodeRecPtr node = read(ply(
        "binary_little_endian", "element vertex " + std::to_string(count) + "\n" + xyz + "property uchar red\n", body));
    ASSERT_NE(node, nullptr);
    const GeometryValues v = valuesOf(node);
    ASSERT_EQ(v.positions.size(), count);
    ASSERT_EQ(v.colours.size(), count);
    // Looks at both ends and at either side of the 16-bit limit. Red is the low byte of the
    // number: 255 at 65535, 0 again at 65536 and 111 at the last vertex, 69999.
    for (std::size_t i : {std::size_t(0), std::size_t(65535), std::size_t(65536), count - 1}) {
        EXPECT_EQ(v.positions[i], OSG::Vec3f(float(i), -float(i), 0.5f)) << i;
        // The file declares red only, so green and blue are 0 and not the white of a file without
        // colours.
        EXPECT_EQ(v.colours[i], OSG::Vec3f(static_cast<std::uint8_t>(i) / 255.0f, 0, 0)) << i;
    }
    // The whole cloud is still a single run.
    EXPECT_EQ(v.lengths, (std::vector<unsigned>{static_cast<unsigned>(count)}));
}

// A vertex is appended whole, its normal at unit length, once the next one begins; vertices no value
// reached (an empty list where a number belongs) get the defaults, a value for a vertex already
// appended changes nothing, and every array in use ends with one entry per vertex.
TEST(PlyVertexArrays, VerticesAreAppendedWholeAndCompletedWithDefaults)
{
    struct Case
    {
        // The first two choose which arrays are filled; hasRgb decides what an unset colour
        // component becomes.
        bool withNormals, withAlpha, hasRgb;
    };
    for (const Case& c : {Case{false, false, true}, Case{true, true, false}, Case{true, false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.withNormals << c.withAlpha << c.hasRgb);
        PlyVertexArrays arrays;
        arrays.reset(5, c.withNormals, c.withAlpha, c.hasRgb);
        EXPECT_TRUE(arrays.positions.empty());
        arrays.vertex(0).position[2] = 1.0f;
        EXPECT_TRUE(arrays.positions.empty()); // still arriving
        // Asking for vertex 2 closes vertex 0 and fills in the skipped vertex 1, hence two
        // entries, while vertex 2 itself is still open.
        arrays.vertex(2).position[1] = 7.0f;
        ASSERT_EQ(arrays.positions.size(), 2u);
        EXPECT_EQ(arrays.positions[0], OSG::Pnt3f(0, 0, 1));
        EXPECT_EQ(arrays.positions[1], OSG::Pnt3f(0, 0, 0));
        arrays.vertex(2).position[0] = 3.0f; // the same vertex
        // Set in every case, even without normals; there the value must simply not show up
        // anywhere.
        arrays.vertex(2).normal = OSG::Vec3f(0, 3, 4);
        arrays.vertex(2).colour[1] = 0.5f;
        // Still hands out something that can be written to, but the 9 must not reach the array:
        // entry 1 stays (0,0,0) below.
        arrays.vertex(1).position[0] = 9.0f; // appended already
        // Closes vertex 2 and adds vertices 3 and 4 with defaults, which makes up the five
        // announced to reset().
        arrays.complete();
        // A component that never arrived is 0 if the file has colours; without any, the vertex is
        // white.
        const float unset = c.hasRgb ? 0.0f : 1.0f;
        EXPECT_EQ(arrays.positions,
                  (std::vector<OSG::Pnt3f>{OSG::Pnt3f(0, 0, 1), OSG::Pnt3f(0, 0, 0), OSG::Pnt3f(3, 7, 0),
                                           OSG::Pnt3f(0, 0, 0), OSG::Pnt3f(0, 0, 0)}));
        if (c.withNormals) {
            ASSERT_EQ(arrays.normals.size(), 5u);
            EXPECT_EQ(arrays.normals[0], OSG::Vec3f(0, 0, 0));
            // (0,3,4) has length 5. The division happens when the vertex is appended, and the zero
            // normal of vertex 0 is left as it is.
            EXPECT_EQ(arrays.normals[2], OSG::Vec3f(0, 0.6f, 0.8f));
        } else {
            EXPECT_TRUE(arrays.normals.empty());
        }
        // Alpha defaults to 1 whatever the colour default is.
        std::vector<OSG::Color4f> colours(5, OSG::Color4f(unset, unset, unset, 1));
        colours[2][1] = 0.5f;
        if (c.withAlpha) {
            // Colours go to one of the two arrays, never to both.
            EXPECT_TRUE(arrays.colours.empty());
            EXPECT_EQ(arrays.coloursWithAlpha, colours);
        } else {
            EXPECT_TRUE(arrays.coloursWithAlpha.empty());
            ASSERT_EQ(arrays.colours.size(), 5u);
            for (std::size_t i = 0; i < 5; ++i)
                EXPECT_EQ(arrays.colours[i], OSG::Color3f(colours[i][0], colours[i][1], colours[i][2])) << i;
        }
        // A second read starts afresh.
        arrays.reset(1, false, false, true);
        EXPECT_TRUE(arrays.positions.empty() && arrays.normals.empty() && arrays.colours.empty());
        arrays.complete();
        // One entry, not five: the vertex count of the earlier read must not survive the reset.
        EXPECT_EQ(arrays.positions, std::vector<OSG::Pnt3f>(1, OSG::Pnt3f(0, 0, 0)));
    }
}

// Custom values are kept per vertex in arrival order; entries and vertices no value reached are 0.
TEST(PlyCustomValues, VerticesAreAppendedWholeWithZerosForWhatIsMissing)
{
    PlyCustomValues values;
    // Four vertices with two entries each; set() takes the vertex, then the entry, then the value.
    values.reset(4, 2);
    values.set(0, 1, 5.0);
    // Moving on to vertex 2 closes vertex 0 as (0, 5) and vertex 1 as (0, 0), so the 9 that
    // follows comes too late.
    values.set(2, 0, 7.0);
    values.set(0, 0, 9.0); // appended already
    values.set(2, 1, -1.5);
    // Vertex numbers run from 0 to 3. The value is ignored, and the open vertex 2 keeps its 7 and
    // -1.5.
    values.set(4, 0, 3.0); // no such vertex
    values.complete();
    ASSERT_EQ(values.entryCount(), 2u);
    std::vector<double> all;
    for (std::size_t v = 0; v < 4; ++v)
        for (std::size_t k = 0; k < 2; ++k)
            all.push_back(values.get(v, k));
    EXPECT_EQ(all, (std::vector<double>{0, 5, 0, 0, 7, -1.5, 0, 0}));
}

// A store whose faces all have the first face's lengths keeps no record per face; whatever face
// differs (the second, one in the middle, the last, one by its texture coordinates only) or is
// dropped, every face is handed back with its own lengths and values, in file order.
TEST(PlyFaceStore, FacesComeBackWithTheirOwnLengthsAndValues)
{
    struct Face
    {
        std::uint32_t indices, texCoords;
    };
    struct Case
    {
        const char* name;
        std::vector<Face> faces;
        // The index count shared by all faces, or 0 if they differ or a face was dropped.
        // Differing texture coordinate counts don't matter to it.
        std::uint32_t uniform;
        std::size_t vertexCount; // indices count up from 0: the faces reaching it are dropped
        std::size_t dropped;
    };
    // In the case with seven vertices, four triangles use the indices 0 to 11. The third holds 6,
    // 7, 8 and the fourth 9, 10, 11, so both reach 7 and are dropped. In the last case the highest
    // index is 5 with six vertices, which is just within range.
    const Case cases[] = {
        {"none", {}, 0, 100, 0},
        {"one", {{3, 0}}, 3, 100, 0},
        {"alike", {{3, 6}, {3, 6}, {3, 6}}, 3, 100, 0},
        {"the second differs", {{3, 0}, {4, 0}, {4, 0}}, 0, 100, 0},
        {"one in the middle differs", {{3, 0}, {3, 0}, {1, 0}, {3, 0}}, 0, 100, 0},
        {"the last differs", {{3, 0}, {3, 0}, {3, 0}, {0, 0}}, 0, 100, 0},
        {"texture coordinates differ", {{3, 6}, {3, 2}, {3, 6}}, 3, 100, 0},
        {"alike, the last two dropped", {{3, 0}, {3, 0}, {3, 0}, {3, 0}}, 0, 7, 2},
        {"alike, all kept", {{3, 0}, {3, 0}}, 3, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlyFaceStore store;
        store.reset(c.faces.size());
        // Only a reservation: most of the cases add more than three indices.
        store.reserveIndices(3);
        // Indices and coordinates simply count up over all faces, so a face handed back with the
        // wrong start or length shows at once.
        std::uint32_t next = 0;
        float nextTexCoord = 0.0f;
        for (const Face& face : c.faces) {
            // Has to come before the face's values, which are added to the face begun last; a face
            // without values still counts.
            store.beginFace();
            for (std::uint32_t k = 0; k < face.indices; ++k)
                store.addIndex(next++);
            for (std::uint32_t k = 0; k < face.texCoords; ++k)
                store.addTexCoord(nextTexCoord++);
        }
        EXPECT_EQ(store.dropFacesBeyond(c.vertexCount), c.dropped);
        // Dropped faces are marked, not removed, so the number of faces stays the same.
        ASSERT_EQ(store.size(), c.faces.size());
        EXPECT_EQ(store.uniformIndexCount(), c.uniform);
        std::size_t i = 0;
        std::uint32_t expectedIndex = 0;
        float expectedTexCoord = 0.0f;
        store.forEach([&](const PlyFace& face, const std::uint32_t* indices, const float* texCoords) {
            // Leaves only the callback when it fails, but keeps it from reading past the list of
            // expected faces.
            ASSERT_LT(i, c.faces.size());
            EXPECT_EQ(face.indexCount, c.faces[i].indices) << "face " << i;
            EXPECT_EQ(face.texCoordCount, c.faces[i].texCoords) << "face " << i;
            for (std::uint32_t k = 0; k < face.indexCount; ++k)
                EXPECT_EQ(indices[k], expectedIndex++) << "face " << i;
            for (std::uint32_t k = 0; k < face.texCoordCount; ++k)
                EXPECT_EQ(texCoords[k], expectedTexCoord++) << "face " << i;
            // By now expectedIndex is one past the face's last index. With seven vertices it is 6
            // after the second triangle, which is kept, and 9 after the third, which is dropped.
            EXPECT_EQ(face.dropped, expectedIndex > c.vertexCount) << "face " << i;
            ++i;
        });
        // Every face was visited, the dropped ones included.
        EXPECT_EQ(i, c.faces.size());
        // The list still holds the indices of dropped faces: 12 in the case with seven vertices.
        EXPECT_EQ(store.takeIndices().size(), next);
    }
}

} // namespace
