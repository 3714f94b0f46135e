// What the import library says about a model reaches the program's log as warnings under the
// model's name: its errors, each distinct message once with its count, the import's own error once;
// the faces its OFF reader skips (those of more than nine corners, which it calls faces of zero
// indices), said as what happened, counted as the reader reads the file.
#include "OSGGeometry.h"
#include "OSGMeshLibraryLog.h"
#include "OSGSceneFileHandler.h"
#include "OSGTraverse.h"

#include "SceneFileTestUtil.h"
#include "SceneGraphLogCapture.h"
#include "ScopedMeshImportBudget.h"
#include "SharedCornerModels.h"

#include <gtest/gtest.h>

#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>

using namespace OSG;

namespace
{

// A regular polygon of `corners` about the z axis, counter-clockwise seen from above.
std::vector<Vec2f> polygon(int corners)
{
    std::vector<Vec2f> outline;
    for(int i = 0; i < corners; ++i)
    {
        const double angle = 2.0 * M_PI * i / corners;
        outline.emplace_back(float(std::cos(angle)), float(std::sin(angle)));
    }
    return outline;
}

// The two caps alone of a prism of `corners` sides: faces of `corners` corners only.
OSGTest::IndexedMesh capsOnly(int corners)
{
    OSGTest::IndexedMesh caps = OSGTest::closedPrism(polygon(corners));
    caps.faces.erase(caps.faces.begin(), caps.faces.end() - 2);
    return caps;
}

UInt32 triangles(Node* root)
{
    UInt32 count = 0;
    traverse(root, [&count](Node* node) {
        if(auto* geo = dynamic_cast<Geometry*>(node->getCore()))
        {
            for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it)
                ++count;
        }
        return ActionBase::Continue;
    });
    return count;
}

// The warnings of the mesh importer, less the level, "mesh importer: " and the `folder` of the paths.
std::vector<std::string> importWarnings(const OSGTest::SceneGraphLogCapture& log, const std::string& folder)
{
    std::vector<std::string> warnings;
    for(const std::string& piece : log.pieces())
    {
        const std::string prefix = "WARNING: mesh importer: ";
        if(piece.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string text = piece.substr(prefix.size());
        while(!text.empty() && text.back() == '\n')
            text.pop_back();
        for(size_t at = text.find(folder); at != std::string::npos; at = text.find(folder))
            text.erase(at, folder.size());
        warnings.push_back(text);
    }
    return warnings;
}

// Runs the import library's OFF reader on `path` alone and counts its message for skipped faces.
UInt64 skippedFacesMessages(const std::string& path)
{
    MeshLibraryLog log;
    {
        MeshLibraryLog::Listening listening(log);
        Assimp::Importer          importer;
        importer.ReadFile(path, 0);
    }
    for(const MeshLibraryLog::Message& message : log.getMessages())
    {
        if(message.text == "OFF: Faces with zero indices aren't allowed")
            return message.count;
    }
    return 0;
}

TEST(MeshLibraryLog, FacesTheOffReaderSkipsAndItsOtherErrorsAreSaidUnderTheModelsName)
{
    OSGTest::IndexedMesh outOfRange = OSGTest::sharedCornerCube();
    for(int face = 0; face < 3; ++face)
        outOfRange.faces[face][0] = 99;
    // Caps of 1,000 corners: their lines are longer than the reader's 4096 characters, and it reads
    // the rest of each as a face of its own (skipped here), then keeps room for the faces of the
    // header less the four it skipped: the last two quads go.
    const OSGTest::IndexedMesh thousand   = OSGTest::closedPrism(polygon(1000));
    std::string                shortCount = OSGTest::offText(OSGTest::closedPrism(polygon(10)));
    shortCount.replace(shortCount.find(" 12 0\n"), 6, " 13 0\n");
    struct Case
    {
        const char*              file;
        std::string              text;
        UInt32                   triangles; // 0: not read
        std::vector<std::string> said;
    } cases[] = {
        // Opens with its caps missing, as before; now the log says so.
        {"cylinder10.off",
         OSGTest::offText(OSGTest::closedPrism(polygon(10))),
         20,
         {"'cylinder10.off': 2 faces of more than nine corners were not read."}},
        {"caps12.off",
         OSGTest::offText(capsOnly(12)),
         0,
         {"'caps12.off': 2 faces of more than nine corners were not read.",
          "cannot read 'caps12.off': Validation failed: Mesh  contains no faces"}},
        // Byte for byte the public test models' "invalid.off": its face lines read as 0, 2, 20
        // and 4 corners (a carriage return ends a line).
        {"invalid.off",
         "OFF\n3 4\n0.1 0.2 0.3\n0.2 0.3 0.4\n0.3 0.4 0.5\n0\n2\r20\n4\n",
         0,
         {"'invalid.off': 1 face of more than nine corners was not read.",
          "'invalid.off': 1 face of no corners was not read.",
          "'invalid.off': FindInvalidDataProcess fails on mesh positions: All vectors are identical (2 times).",
          "'invalid.off': Deleting mesh: Unable to continue without vertex positions (2 times).",
          "cannot read 'invalid.off': No meshes remaining"}},
        // A header that gives more faces than the file has.
        {"short.off",
         shortCount,
         0,
         {"'short.off': 2 faces of more than nine corners were not read.",
          "'short.off': OFF: The number of faces in the header is incorrect (once).",
          "cannot read 'short.off': Validation failed: aiMesh::mFaces[10].mIndices is nullptr"}},
        {"thousand.off",
         OSGTest::offText(thousand),
         1996,
         {"'thousand.off': 2 pieces of face lines longer than 4096 characters were read as faces.",
          "'thousand.off': 2 faces of more than nine corners were not read.",
          "'thousand.off': the last 2 faces read were not kept either."}},
        // Normals of zero, as many STL writers leave them: the import makes them, nothing fails.
        {"zero.stl",
         "solid z\nfacet normal 0 0 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
         "endsolid z\n",
         1,
         {"'zero.stl': the normals of 1 mesh were made from its faces: the import library did not use those the "
          "file gives (Found zero-length vector)."}},
        // Each message once, however often.
        {"cube.off", OSGTest::offText(outOfRange), 12, {"'cube.off': OFF: Vertex index is out of range (3 times)."}},
        // What loads cleanly says nothing.
        {"clean.off", OSGTest::offText(OSGTest::closedPrism(polygon(9))), 32, {}},
        {"clean.obj", OSGTest::objText(OSGTest::closedPrism(polygon(12))), 44, {}},
    };
    VyrTest::TempDir folder;
    for(bool inProcess : {false, true})
    {
        OSGTest::ScopedMeshImportBudget way([inProcess](MeshImportBudget& budget) { budget.inProcess = inProcess; });
        for(const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.file) + (inProcess ? " in process" : " through the helper"));
            const std::string path = folder.file(c.file);
            OSGTest::writeText(path, c.text);
            OSGTest::SceneGraphLogCapture log(LOG_WARNING);
            NodeRecPtr                    root = SceneFileHandler::the()->read(path.c_str());
            EXPECT_EQ(root != nullptr ? triangles(root) : 0, c.triangles);
            EXPECT_EQ(importWarnings(log, folder.str() + "/"), c.said);
        }
    }
}

// A model's names reach the log in the import library's messages and in the import's own: their
// control characters are escaped, so that a model cannot clear or colour the terminal that shows
// the log, nor forge lines of it. Printable UTF-8 is kept.
TEST(MeshLibraryLog, TheModelsControlCharactersReachTheLogEscaped)
{
    const std::string hostile = "W\u00fcrfel\x1b[2J\x1b[31mRED\x1b[0m\a\b\x01\x7f\xc2\x9b"
                                "2J\xff";
    const std::string shown   = "W\u00fcrfel\\x1b[2J\\x1b[31mRED\\x1b[0m\\x07\\x08\\x01\\x7f\\xc2\\x9b"
                                "2J\\xff";
    const std::string obj     = "mtllib " + hostile + ".mtl\no object" + hostile + "\ng group" + hostile +
                            "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl " + hostile + "\nf 1 2 3\n";
    VyrTest::TempDir  folder;
    const std::string path = folder.file("model" + hostile + ".obj");
    OSGTest::writeText(path, obj);
    for(bool inProcess : {false, true})
    {
        SCOPED_TRACE(inProcess ? "in process" : "through the helper");
        OSGTest::ScopedMeshImportBudget way([inProcess](MeshImportBudget& budget) { budget.inProcess = inProcess; });
        OSGTest::SceneGraphLogCapture   log(LOG_WARNING);
        NodeRecPtr                      root = SceneFileHandler::the()->read(path.c_str());
        EXPECT_EQ(root != nullptr ? triangles(root) : 0, 1u);
        const std::vector<std::string> said = importWarnings(log, folder.str() + "/");
        // The library looks for a material file of the model's name too.
        EXPECT_EQ(
            said,
            (std::vector<std::string>{
                "the file '" + shown + ".mtl' does not exist.", "the file 'model" + shown + ".mtl' does not exist.",
                "'model" + shown + ".obj': OBJ: Unable to locate material file " + shown + ".mtl (once).",
                "'model" + shown + ".obj': OBJ: Unable to locate fallback material file model" + shown + ".mtl (once).",
                "'model" + shown + ".obj': OBJ: failed to locate material " + shown +
                    ", creating new material (once)."}));
        for(const std::string& piece : log.pieces())
        {
            const std::string line = piece.substr(0, piece.size() - 1);
            EXPECT_EQ(std::count_if(line.begin(), line.end(),
                                    [](char c) { return (c >= 0 && c < 0x20) || c == 0x7f || c == '\xc2'; }),
                      0)
                << line;
        }
    }
}

// The faces are counted as the reader reads the file, whatever its layout: only those it reads as
// faces, each kind apart, so that the counts always add up to the messages it logged.
TEST(MeshLibraryLog, TheOffFacesAreCountedAsTheReaderReadsThem)
{
    const std::string vertices = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";
    const std::string faces    = "4 0 1 2 3\n10 0 1 2 3 0 1 2 3 0 1\n0\n12 0 1 2 3 0 1 2 3 0 1 2 3\n3 0 1 2\n";
    const std::string longLine = "11" + std::string(5000, ' ') + "1 0 1 2 3 0 1 2 3 0 1\n";
    struct Case
    {
        const char* what;
        std::string text;
        UInt64      kept, none, overNine, pieces;
    } cases[] = {
        {"plain", "OFF\n4 5 0\n" + vertices + faces, 2, 1, 2, 0},
        {"the counts on the header's line", "OFF 4 5 0\n" + vertices + faces, 2, 1, 2, 0},
        {"no header word", "5 5 0\n" + vertices + "0 0 1\n" + faces, 2, 1, 2, 0},
        {"comments and blank lines before the counts", "OFF\n# made by hand\n\n#\n4 5 0\n" + vertices + faces, 2, 1, 2,
         0},
        {"blank lines between faces", "OFF\n4 5 0\n" + vertices + "\n\n4 0 1 2 3\n\n11 0 1 2 3 0 1 2 3 0 1 2\n", 1, 0,
         1, 0},
        {"carriage returns", "OFF\r\n4 5 0\r\n0 0 0\r1 0 0\r\n1 1 0\r\n0 1 0\r\n" + faces, 2, 1, 2, 0},
        {"colours and normals",
         "CNOFF\n4 2 0\n0 0 0 0 0 1 1 0 0 1\n1 0 0 0 0 1 1 0 0 1\n1 1 0 0 0 1 1 0 0 1\n"
         "0 1 0 0 0 1 1 0 0 1\n10 0 1 2 3 0 1 2 3 0 1\n3 0 1 2\n",
         1, 0, 1, 0},
        {"a byte-order mark", "\xEF\xBB\xBFOFF\n4 5 0\n" + vertices + faces, 2, 1, 2, 0},
        // The skipped faces take no place, and the reader stops at the count: the last face is not
        // read.
        {"faces past the count", "OFF\n4 3 0\n" + vertices + faces + "3 0 1 2\n10 0 1 2 3 0 1 2 3 0\n", 3, 1, 2, 0},
        {"the text ending before the count", "OFF\n4 9 0\n" + vertices + faces, 2, 1, 2, 0},
        // Its rest is a face of one corner.
        {"a line longer than the reader's", "OFF\n4 3 0\n" + vertices + longLine + "3 0 1 2\n", 2, 0, 1, 1},
        {"leading spaces", "OFF\n4 2 0\n" + vertices + "   \t12 0 1 2 3 0 1 2 3 0 1 2 3\n 3 0 1 2\n", 1, 0, 1, 0},
    };
    VyrTest::TempDir        folder;
    Assimp::DefaultIOSystem io;
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file("model.off");
        OSGTest::writeText(path, c.text);
        const OffSkippedFaces counted = countOffSkippedFaces(io, path);
        EXPECT_TRUE(counted.read);
        EXPECT_EQ(counted.kept, c.kept);
        EXPECT_EQ(counted.none, c.none);
        EXPECT_EQ(counted.overNine, c.overNine);
        EXPECT_EQ(counted.pieces, c.pieces);
        EXPECT_EQ(counted.none + counted.overNine + counted.piecesSkipped, skippedFacesMessages(path));
    }
}

// A message repeated is one line with its count; distinct ones are kept up to a bound, the rest
// counted; the import's own error is said once, apart. Where the file does not tell the kinds of
// the faces the OFF reader skipped (it changed since), the line says both.
TEST(MeshLibraryLog, EachMessageIsOneLineWithItsCount)
{
    MeshLibraryLog log;
    for(int i = 0; i < 3; ++i)
        log.add("OBJ: unexpected token\n");
    log.add("Validation failed: Mesh contains no faces");
    for(UInt32 i = 0; i < MeshLibraryLog::MaxMessages + 4; ++i)
        log.add("message " + std::to_string(i) + ".");
    log.add("OBJ: unexpected token");
    log.add("OFF: Faces with zero indices aren't allowed");
    log.add("OFF: Faces with zero indices aren't allowed");
    EXPECT_EQ(log.getMessages().size(), MeshLibraryLog::MaxMessages);
    EXPECT_EQ(log.getOthers(), 8u);

    VyrTest::TempDir  folder;
    const std::string path = folder.file("model.off");
    OSGTest::writeText(path, "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
    Assimp::DefaultIOSystem        io;
    const std::vector<std::string> lines = log.lines("Validation failed: Mesh contains no faces", io, path);
    ASSERT_EQ(lines.size(), MeshLibraryLog::MaxMessages);
    EXPECT_EQ(lines.front(), "OBJ: unexpected token (4 times)");
    EXPECT_EQ(lines[1], "message 0 (once)");
    EXPECT_EQ(lines.back(), "8 more errors of the import library, in other words");

    MeshLibraryLog offOnly;
    offOnly.add("OFF: Faces with zero indices aren't allowed");
    offOnly.add("OFF: Faces with zero indices aren't allowed");
    EXPECT_EQ(offOnly.lines("", io, path),
              std::vector<std::string>{"2 faces of no corners or of more than nine were not read"});
}

} // namespace
