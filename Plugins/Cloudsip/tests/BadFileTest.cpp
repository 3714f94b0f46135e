// Bad PLY files: the read either fails cleanly (null, the parser's reason and "Cannot load file"
// at ERROR) or gives the sound geometry, and never touches memory it does not own.

#include "HostileFiles.h"
#include "LoadPLYDialog.h"
#include "PlyFiles.h"
#include "SceneFileUse.h"

#include <QCheckBox>

#include <filesystem>
#include <limits>

namespace {

using namespace PlyFiles;

class PlyBadFile : public ReaderTest
{
protected:
    bool failedWith(const std::string& path, const std::string& reason) const
    {
        return log.contains("Cannot load file '" + path + "'") && log.find("Cannot load file").rfind("ERROR", 0) == 0
               && log.contains(reason);
    }
};

TEST_F(PlyBadFile, FilesThatCannotBeReadGiveNull)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* reason; // a part of a logged line
    };
    const std::string vertices = "element vertex 2\n" + xyz;
    const Case cases[] = {
        {"empty file", "", "not a PLY file"},
        {"another kind of file", "solid cube\nfacet normal 0 0 1\n", "not a PLY file"},
        {"header cut short", "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\n", "ends inside the header"},
        {"unknown type", ascii("element vertex 1\nproperty float3 x\n", "1\n"), "unknown property type"},
        {"count larger than the file", ascii("element vertex 1000\n" + xyz, "1 2 3\n"), "declares 1000 instances"},
        {"binary count larger than the file",
         ply("binary_little_endian", "element vertex 100000000\n" + xyz, f32(1) + f32(2) + f32(3)),
         "declares 100000000 instances"},
        {"ascii body cut short", ascii(vertices, "1 2 3\n4 5\n"), "ends early"},
        {"binary body shorter than its count", ply("binary_little_endian", vertices, f32(1) + f32(2) + f32(3) + f32(4)),
         "declares 2 instances"},
        {"binary face list cut short",
         ply("binary_little_endian", "element vertex 1\n" + xyz + "element face 1\n" + indexList,
             f32(0) + f32(0) + f32(0) + u8(3) + i32(0)),
         "exceeds"},
        {"letters for a number", ascii(vertices, "1 2 3\n4 five 6\n"), "malformed value"},
        {"negative list length",
         ply("binary_little_endian",
             "element vertex 1\n" + xyz + "element face 1\nproperty list char int vertex_indices\n",
             f32(0) + f32(0) + f32(0) + "\xff" + i32(0)),
         "negative list length"},
        {"huge list length",
         ply("binary_little_endian",
             "element vertex 1\n" + xyz + "element face 1\nproperty list uint int vertex_indices\n",
             f32(0) + f32(0) + f32(0) + u32(0xffffffffu) + i32(0)),
         "exceeds"},
        {"huge ascii list length",
         ascii("element vertex 1\n" + xyz + "element face 1\nproperty list uint int vertex_indices\n",
               "0 0 0\n4000000000 0 0 0\n"),
         "exceeds"},
        // Without positions there is nothing to place: not half a geometry.
        {"no position", ascii("element vertex 2\nproperty float nx\nproperty uchar red\n", "0 1\n0 2\n"),
         "no position"},
        {"no vertex element", ascii("element face 1\n" + indexList, "3 0 1 2\n"), "no position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write("bad.ply", c.bytes);
        log.clear();
        EXPECT_EQ(reader.read(path), nullptr);
        EXPECT_TRUE(failedWith(path, c.reason));
    }
}

TEST_F(PlyBadFile, MissingAndUnreadableFilesGiveNull)
{
    const std::string missing = (files.path() / "missing.ply").string();
    EXPECT_EQ(reader.read(missing), nullptr);
    EXPECT_TRUE(failedWith(missing, "cannot open the file"));

    log.clear();
    EXPECT_EQ(reader.read(files.str()), nullptr);
    EXPECT_TRUE(failedWith(files.str(), "cannot open the file"));

    log.clear();
    EXPECT_EQ(reader.read(""), nullptr);
    EXPECT_TRUE(log.contains("Cannot load file ''"));
}

// A named pipe would block the reading thread for good, a device would be read without end.
// (A PLY file is read as it goes and its header's counts are checked against its size, so its
// size has no limit.)
TEST_F(PlyBadFile, PipesDevicesAndFoldersAreRefusedAtOnce)
{
    for (const VyrTest::HostileFileCase& c : VyrTest::hostileFileCases()) {
        if (c.kind == VyrTest::HostileFileKind::OverSize)
            continue;
        SCOPED_TRACE(c.what);
        const std::string path = (files.path() / (std::string(c.what) + ".ply")).string();
        ASSERT_TRUE(VyrTest::makeHostileFile(path, c.kind));
        log.clear();
        EXPECT_EQ(reader.read(path), nullptr);
        EXPECT_TRUE(failedWith(path, "not a regular file"));
    }
}

// The mapping dialog builds a row of widgets per property: 131,069 of them kept the program busy
// for minutes before its window appeared. Beyond what it can show, no dialog is built and the
// custom properties are not read, as in a program without dialogs; the standard ones still load.
TEST_F(PlyBadFile, MorePropertiesThanTheMappingDialogCanShowAreNotOffered)
{
    struct Case
    {
        std::size_t customProperties; // beside x, y and z
        bool offered;
    };
    const std::size_t most = LoadPLYDialog::MaxProperties;
    for (const Case c : {Case{most - 3, true}, Case{most - 2, false}, Case{131066, false}}) {
        SCOPED_TRACE(c.customProperties);
        std::string header = "element vertex 1\n" + xyz;
        std::string body = "1 2 3";
        for (std::size_t i = 0; i < c.customProperties; ++i) {
            header += "property uchar p" + std::to_string(i) + "\n";
            body += " 7";
        }
        dialogsShown = 0;
        const std::string path = write("many.ply", ascii(header, body + "\n"));
        log.clear();
        OSG::NodeRecPtr node = reader.read(path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(valuesOf(node).positions, (std::vector<OSG::Vec3f>{{1, 2, 3}}));
        EXPECT_EQ(dialogsShown, c.offered ? 1 : 0);
        const std::string warning = "'" + path + "' declares " + std::to_string(c.customProperties + 3)
                                    + " vertex properties, more than the mapping dialog can show ("
                                    + std::to_string(most) + "); its custom properties are not read.";
        EXPECT_EQ(log.contains(warning), !c.offered) << ::testing::PrintToString(log.lines());
    }
}

// Values arrive for the record of their instance, whatever the order of the properties: a
// property before "x", or no "x" at all, fills the records sized from the element.
TEST_F(PlyBadFile, PropertiesBeforeXOrWithoutXFillTheirOwnVertices)
{
    OSG::NodeRecPtr node = read(ascii("element vertex 2\nproperty uchar red\nproperty float nz\nproperty float y\n"
                                      "property float x\nproperty float z\n",
                                      "255 1 2 1 3\n0 -1 5 4 6\n"));
    ASSERT_NE(node, nullptr);
    GeometryValues v = valuesOf(node);
    EXPECT_EQ(v.positions, (std::vector<OSG::Vec3f>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(v.normals, (std::vector<OSG::Vec3f>{{0, 0, 1}, {0, 0, -1}}));
    EXPECT_EQ(v.colours, (std::vector<OSG::Vec3f>{{1, 0, 0}, {0, 0, 0}}));

    node = read(ascii("element vertex 2\nproperty float z\nproperty float y\n", "3 2\n6 5\n"));
    ASSERT_NE(node, nullptr);
    v = valuesOf(node);
    EXPECT_EQ(v.positions, (std::vector<OSG::Vec3f>{{0, 2, 3}, {0, 5, 6}}));
    EXPECT_EQ(v.types, (std::vector<unsigned>{GL_POINTS}));
    EXPECT_EQ(v.lengths, (std::vector<unsigned>{2}));
}

TEST_F(PlyBadFile, TextureCoordinatesBeforeTheIndexListBelongToTheirFace)
{
    OSG::NodeRecPtr node = read(ascii("comment TextureFile t.png\nelement vertex 3\n" + xyz
                                          + "element face 2\nproperty list uchar float texcoord\n" + indexList,
                                      "0 0 0\n1 0 0\n1 1 0\n6 0 0 1 0 1 1 3 0 1 2\n6 1 1 1 0 0 0 3 2 1 0\n"));
    ASSERT_NE(node, nullptr);
    const GeometryValues v = valuesOf(node);
    EXPECT_EQ(v.indices, (std::vector<unsigned>{0, 1, 2, 2, 1, 0}));
    ASSERT_EQ(v.texCoords.size(), 6u);
    EXPECT_EQ(v.texCoords[2], OSG::Vec4f(1, 1, 0, 0));
    EXPECT_EQ(v.texCoords[3], OSG::Vec4f(1, 1, 0, 0));
    EXPECT_EQ(v.texCoords[5], OSG::Vec4f(0, 0, 0, 0));
}

// A face naming a vertex the file does not have is left out, with a warning; the rest is kept.
TEST_F(PlyBadFile, FacesWithIndicesBeyondTheVerticesAreDropped)
{
    OSG::NodeRecPtr node = read(ascii("element vertex 3\n" + xyz + "element face 4\n" + indexList,
                                      "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 1 3\n3 0 -1 2\n3 0 1 2000000000\n"));
    ASSERT_NE(node, nullptr);
    const GeometryValues v = valuesOf(node);
    EXPECT_EQ(v.types, (std::vector<unsigned>{GL_TRIANGLES}));
    EXPECT_EQ(v.indices, (std::vector<unsigned>{0, 1, 2}));
    EXPECT_TRUE(log.contains("3 face(s) of"));
    EXPECT_TRUE(log.find("3 face(s) of").rfind("WARN", 0) == 0);
    ASSERT_EQ(v.normals.size(), 3u);
    EXPECT_EQ(v.normals[0], OSG::Vec3f(0, 0, 1));

    // Only bad faces: nothing is drawn but the file still reads.
    node = read(ascii("element vertex 1\n" + xyz + "element face 1\n" + indexList, "0 0 0\n3 0 1 2\n"));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(valuesOf(node).types.empty());
}

// Points, lines and empty faces have no normal of their own; they neither crash the normal
// computation nor change the triangles' normals.
TEST_F(PlyBadFile, FacesWithFewerThanThreeIndicesGiveNoNormal)
{
    OSG::NodeRecPtr node = read(ascii("element vertex 4\n" + xyz + "element face 4\n" + indexList,
                                      "0 0 0\n1 0 0\n0 1 0\n5 5 5\n0\n1 3\n2 3 0\n3 0 1 2\n"));
    ASSERT_NE(node, nullptr);
    const GeometryValues v = valuesOf(node);
    ASSERT_EQ(v.normals.size(), 4u);
    EXPECT_EQ(v.normals[0], OSG::Vec3f(0, 0, 1));
    EXPECT_EQ(v.normals[3], OSG::Vec3f(0, 0, 1));
    EXPECT_TRUE(log.contains("3 normal(s) computed"));
    EXPECT_EQ(v.types, (std::vector<unsigned>{GL_POINTS, GL_LINES, GL_TRIANGLES}));
}

TEST_F(PlyBadFile, OddPropertyShapesAndValuesAreHarmless)
{
    // A list where a number belongs gives its first value; doubles beyond float range become infinite.
    OSG::NodeRecPtr node = read(ascii("element vertex 2\nproperty list uchar float x\nproperty double y\n"
                                      "property float z\nproperty list uchar uchar red\n",
                                      "2 7 8 1e300 3 0\n0 -1e300 6 1 9\n"));
    ASSERT_NE(node, nullptr);
    const GeometryValues v = valuesOf(node);
    ASSERT_EQ(v.positions.size(), 2u);
    EXPECT_EQ(v.positions[0][0], 7);
    EXPECT_EQ(v.positions[0][1], std::numeric_limits<float>::infinity());
    EXPECT_EQ(v.positions[1][0], 0);
    EXPECT_EQ(v.positions[1][1], -std::numeric_limits<float>::infinity());
    EXPECT_EQ(v.colours[1], OSG::Vec3f(9 / 255.0f, 0, 0));

    // Face lists of a scalar type and a second vertex element.
    node = read(ascii("element vertex 2\n" + xyz
                          + "element face 1\nproperty int vertex_indices\n"
                            "element vertex 3\nproperty float x\n",
                      "0 0 0\n1 1 1\n1\n5\n6\n7\n"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(valuesOf(node).positions.size(), 2u);
    EXPECT_EQ(valuesOf(node).indices, (std::vector<unsigned>{1}));
}

} // namespace

namespace {

using namespace PlyFiles;

// Damaged copies of good files: cut at many places and with single bytes changed. Each read
// either fails or gives a geometry whose indices all name existing vertices, and that is
// sized, picked and drawn.
class PlyDamagedFile : public ReaderTest
{
protected:
    PlyDamagedFile()
    {
        reader.setDialogRunner([](LoadPLYDialog& dialog) {
            for (QCheckBox* check : dialog.propertyArea->findChildren<QCheckBox*>())
                check->setChecked(true);
            return static_cast<int>(QDialog::Accepted);
        });
    }

    void expectSound(const std::string& bytes)
    {
        OSG::NodeRecPtr node = reader.read(write("damaged.ply", bytes));
        if (!node) {
            EXPECT_TRUE(log.contains("Cannot load file '"));
            return;
        }
        OSG::Geometry* geometry = geometryOf(node);
        ASSERT_NE(geometry, nullptr);
        const OSG::SizeT vertices = geometry->getPositions() ? geometry->getPositions()->size() : 0;
        const GeometryValues v = valuesOf(node);
        for (unsigned index : v.indices)
            ASSERT_LT(index, vertices);
        for (unsigned index : v.texIndices)
            ASSERT_LT(index, v.texCoords.size());
        // What a viewer does next with a read file.
        OSGFuzz::useScene(node);
    }
};

std::vector<std::string> seeds()
{
    std::vector<std::string> files;
    // The parser's seeds and the reader's own fuzzing seeds (hostile files among them).
    for (const char* folder : {PLY_FUZZ_CORPUS_DIR, CLOUDSIP_FUZZ_CORPUS_DIR})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(VyrTest::readFile(entry.path().string()));
    const std::string header = "comment TextureFile t.png\nelement vertex 4\n" + xyz
                               + "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
                                 "property float intensity\nelement face 3\n"
                               + indexList + "property list uchar float texcoord\n";
    files.push_back(ascii(header, "0 0 0 1 2 3 4 0.5\n1 0 0 5 6 7 8 0.5\n1 1 0 9 9 9 9 0.5\n0 1 0 0 0 0 0 0.5\n"
                                  "3 0 1 2 6 0 0 1 0 1 1\n4 0 1 2 3 0\n2 3 0 2 0.5 0.5\n"));
    std::string body;
    for (int v = 0; v < 4; ++v)
        body += f32(float(v & 1)) + f32(float(v >> 1)) + f32(0) + u8(200) + u8(100) + u8(50) + u8(255) + f32(1.5f);
    body += u8(3) + i32(0) + i32(1) + i32(2) + u8(6) + f32(0) + f32(0) + f32(1) + f32(0) + f32(1) + f32(1);
    body += u8(3) + i32(1) + i32(3) + i32(2) + u8(0);
    body += u8(1) + i32(3) + u8(2) + f32(0.25f) + f32(0.75f);
    files.push_back(ply("binary_little_endian", header, body));
    return files;
}

TEST_F(PlyDamagedFile, CutsAndChangedBytesNeverGiveBadGeometry)
{
    for (const std::string& seed : seeds()) {
        const std::size_t size = seed.size();
        for (std::size_t step = 0; step < 48; ++step) {
            const std::size_t at = size * step / 48;
            SCOPED_TRACE("seed of " + std::to_string(size) + " bytes, position " + std::to_string(at));
            expectSound(seed.substr(0, at));
            std::string changed = seed;
            changed[at] = static_cast<char>(changed[at] ^ (step % 2 ? 0x01 : 0x80));
            expectSound(changed);
            changed = seed;
            changed[at] = static_cast<char>(0xff);
            expectSound(changed);
        }
    }
}

} // namespace
