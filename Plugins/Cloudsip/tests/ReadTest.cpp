// Reading a PLY file: the header summary, the texture comment, the face-list names, the formats,
// colours, the progress line and the state between two reads.

#include "LoadPLYDialog.h"
#include "OSGName.h"
#include "PlyFiles.h"
#include "PlyProgress.h"

#include <algorithm>
#include <iostream>
#include <sstream>

namespace {

using namespace PlyFiles;

class PlyRead : public ReaderTest
{};

TEST_F(PlyRead, StandardPropertiesOnlyShowNoDialogAndNameTheResult)
{
    OSG::NodeRecPtr node = read(ascii("element vertex 2\n" + xyz, "1 2 3\n4 5 6\n"));
    ASSERT_NE(node, nullptr);
    // The fixture's dialog runner counts its calls, so zero proves that the read never asked about
    // custom properties.
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_TRUE(reader.getPropertyMapping().empty());
    EXPECT_STREQ(OSG::getName(node), "Geometry created by PLY reader");
    EXPECT_STREQ(OSG::getName(geometryOf(node)), "Geometry consists of 2 points and 0 faces");
    EXPECT_TRUE(log.contains("Found Elements:[Vertices: 2 | Faces: 0]"));
    EXPECT_EQ(valuesOf(node).positions, (std::vector<OSG::Vec3f>{{1, 2, 3}, {4, 5, 6}}));
}

TEST_F(PlyRead, HeaderSummaryMarksWhatTheHeaderDeclares)
{
    struct Case
    {
        const char* what;
        std::string header;
        // Positions, Normals, Colors, Colors w. Alpha, Faces, TexCoords, Custom Elements
        std::string marks;
    };
    // Some marks are less obvious. One long normal name is enough to mark the normals. Alpha after
    // the colours moves the mark from Colors to Colors w. Alpha, whereas alpha before them leaves
    // both marked. A face element counts only once it has a list, and Red with a capital letter is
    // a custom property.
    const Case cases[] = {
        {"positions only", "element vertex 0\n" + xyz, "X------"},
        {"normals", "element vertex 0\n" + xyz + "property float nx\nproperty float ny\nproperty float nz\n",
         "XX-----"},
        {"long normal names", "element vertex 0\n" + xyz + "property float normalz\n", "XX-----"},
        {"colours", "element vertex 0\n" + xyz + "property uchar red\nproperty uchar green\nproperty uchar blue\n",
         "X-X----"},
        {"alpha after the colours",
         "element vertex 0\n" + xyz
             + "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n",
         "X--X---"},
        {"alpha before the colours",
         "element vertex 0\n" + xyz
             + "property uchar alpha\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n",
         "X-XX---"},
        {"faces with texture coordinates",
         "element vertex 0\n" + xyz
             + "element face 0\nproperty list uchar int vertex_indices\nproperty list uchar float texcoord\n",
         "X---XX-"},
        {"face element without properties", "element vertex 0\n" + xyz + "element face 0\n", "X------"},
        {"custom property", "element vertex 0\n" + xyz + "property float intensity\n", "X-----X"},
        {"names compared with their case", "element vertex 0\n" + xyz + "property uchar Red\n", "X-----X"},
    };
    // The order has to match the letters in marks. The tabs and spaces belong to the labels,
    // because logged() returns everything after the text it is given and the comparison expects
    // the bare mark.
    const char* labels[] = {"Positions:\t\t", "Normals:\t\t",   "Colors:\t\t",        "Colors w. Alpha:\t",
                            "Faces:\t\t",     "TexCoords:\t\t", "Custom Elements:   "};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With zero vertices the body can be empty, and the read still has to return a node.
        ASSERT_NE(read(ascii(c.header, "")), nullptr);
        EXPECT_EQ(log.count("----------- PLY - Loader -----------"), 2u);
        EXPECT_TRUE(log.contains("Found Elements after Parsing Header: "));
        // Checks every label, also the unmarked ones: X-X---- expects [X] for positions and
        // colours and [ ] for the other five.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(logged(labels[i]), c.marks[i] == 'X' ? "[X]" : "[ ]") << labels[i];
    }
}

TEST_F(PlyRead, TextureFileCommentNamesTheTexture)
{
    struct Case
    {
        const char* what;
        std::string comments;
        bool hasTexture;
        std::string name;
    };
    // The keyword has to be the first word of the comment and match as a whole, so TextureFiles
    // does not count. The name is the single word after it. A keyword without a name still sets
    // the flag, with an empty name.
    const Case cases[] = {
        {"one comment", "comment TextureFile wood.png\n", true, "wood.png"},
        {"the later of two", "comment TextureFile a.png\ncomment TextureFile b.png\n", true, "b.png"},
        {"more words", "comment TextureFile c.png and more\n", true, "c.png"},
        {"no name", "comment TextureFile\n", true, ""},
        {"other comments", "comment made by hand\ncomment\ncomment TextureFiles d.png\n", false, ""},
        {"not the first word", "comment see TextureFile e.png\n", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(read(ascii(c.comments + "element vertex 0\n" + xyz, "")), nullptr);
        // The same reader serves all cases, so the cases without a texture, which follow those
        // with one, also show that the flag and the name are reset by each read.
        EXPECT_EQ(reader.getFlags().hasTextureFile, c.hasTexture);
        EXPECT_EQ(reader.getTextureFileName(), c.name);
    }
}

TEST_F(PlyRead, VertexIndexIsReadLikeVertexIndices)
{
    // The file lists a triangle first and then a face with the single index 2.
    for (const char* list : {"vertex_indices", "vertex_index"}) {
        SCOPED_TRACE(list);
        OSG::NodeRecPtr node =
            read(ascii("element vertex 3\n" + xyz + "element face 2\nproperty list uchar int " + list + "\n",
                       "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n1 2\n"));
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(log.contains("Found Elements:[Vertices: 3 | Faces: 2]"));
        // The single index comes out ahead of the triangle although it is second in the file, so
        // the indices do not follow the order of the faces there.
        EXPECT_EQ(valuesOf(node).indices, (std::vector<unsigned>{2, 0, 1, 2}));
        // The face with one index counts as a face in the name as well.
        EXPECT_STREQ(OSG::getName(geometryOf(node)), "Geometry consists of 3 points and 2 faces");
    }
}

TEST_F(PlyRead, AllThreeFormatsGiveTheSameCloud)
{
    // Red is declared without green and blue, so the test also covers an incomplete colour. The
    // byte after three floats makes a vertex record 13 bytes long, which leaves the second vertex
    // unaligned in the binary files.
    const std::string header = "element vertex 2\n" + xyz + "property uchar red\n";
    const std::string files[] = {
        ascii(header, "1.5 -2 3 10\n4 5 -6.25 0\n"),
        ply("binary_little_endian", header,
            f32(1.5f) + f32(-2) + f32(3) + u8(10) + f32(4) + f32(5) + f32(-6.25f) + u8(0)),
        ply("binary_big_endian", header,
            f32be(1.5f) + f32be(-2) + f32be(3) + u8(10) + f32be(4) + f32be(5) + f32be(-6.25f) + u8(0)),
    };
    // These numbers have exact binary representations, so the positions can be compared for
    // equality in all three formats.
    const std::vector<OSG::Vec3f> positions = {{1.5f, -2, 3}, {4, 5, -6.25f}};
    for (const std::string& bytes : files) {
        OSG::NodeRecPtr node = read(bytes);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(valuesOf(node).positions, positions);
        EXPECT_FLOAT_EQ(valuesOf(node).colours[0][0], 10 / 255.0f);
    }
}

TEST_F(PlyRead, ColoursAreBytesOrFractionsByTheirType)
{
    struct Case
    {
        const char* type;
        std::string values; // x, red, green, blue of two vertices
        std::vector<OSG::Vec3f> colours;
    };
    // Integer types are divided by 255 and floating-point types are taken as fractions. The
    // fractions still end up on byte steps: 0.5 is expected as 128/255 and 0.25 as 64/255. Values
    // outside the range are clamped, 1.5 to 1 and -1 to 0, whereas integers wrap, so 256 becomes
    // 0.
    const Case cases[] = {
        {"uchar", "0 0 128 255\n0 255 1 0\n", {{0, 128 / 255.0f, 1}, {1, 1 / 255.0f, 0}}},
        {"uint8", "0 7 8 9\n0 0 0 0\n", {{7 / 255.0f, 8 / 255.0f, 9 / 255.0f}, {0, 0, 0}}},
        {"int", "0 256 257 -1\n0 0 0 0\n", {{0, 1 / 255.0f, 1}, {0, 0, 0}}}, // the low 8 bits
        {"float", "0 0.5 1 0\n0 0.25 1.5 -1\n", {{128 / 255.0f, 1, 0}, {64 / 255.0f, 1, 0}}},
        {"float32", "0 1 0 0\n0 0 0 0\n", {{1, 0, 0}, {0, 0, 0}}},
        {"double", "0 0.5 0 1\n0 0 0 0\n", {{128 / 255.0f, 0, 1}, {0, 0, 0}}},
        {"float64", "0 0 1 0\n0 0 0 0\n", {{0, 1, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string t = c.type;
        // Only x is declared in front of the colours, so each row holds four numbers and the first
        // of them is no colour.
        OSG::NodeRecPtr node = read(ascii("element vertex 2\nproperty float x\nproperty " + t + " red\nproperty " + t
                                              + " green\nproperty " + t + " blue\n",
                                          c.values));
        ASSERT_NE(node, nullptr);
        const std::vector<OSG::Vec3f> colours = valuesOf(node).colours;
        // Has to stop the test on a wrong size, because the loop below indexes both vertices.
        ASSERT_EQ(colours.size(), 2u);
        for (int v = 0; v < 2; ++v)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(colours[v][k], c.colours[v][k], 1e-6) << "vertex " << v << " component " << k;
    }
}

TEST_F(PlyRead, ASecondReadStartsFromNothing)
{
    // Fills as much reader state as possible: texture name, normals, alpha, faces and texture
    // coordinates. A vertex row holds position, normal and alpha. The face row holds three indices
    // and then six floats, two for each corner.
    const std::string first =
        ascii("comment TextureFile t.png\nelement vertex 3\n" + xyz
                  + "property float nx\nproperty float ny\nproperty float nz\nproperty uchar alpha\n"
                    "element face 1\nproperty list uchar int vertex_indices\nproperty list uchar float texcoord\n",
              "0 0 0 0 0 1 9\n1 0 0 0 0 1 9\n0 1 0 0 0 1 9\n3 0 1 2 6 0 0 1 0 0 1\n");
    ASSERT_NE(read(first, "first.ply"), nullptr);
    EXPECT_TRUE(reader.getFlags().hasTextureFile);

    // Declares positions only, so whatever else shows up below would be left over from the first
    // file.
    OSG::NodeRecPtr second = read(ascii("element vertex 1\n" + xyz, "7 8 9\n"), "second.ply");
    ASSERT_NE(second, nullptr);
    const PlyHeaderFlags& flags = reader.getFlags();
    EXPECT_TRUE(flags.hasPositions);
    EXPECT_FALSE(flags.hasNormals || flags.hasColors || flags.hasAlpha || flags.hasTextureFile
                 || flags.hasCustomProperties || flags.hasFaces || flags.hasFaceTexCoords);
    EXPECT_TRUE(reader.getTextureFileName().empty());
    const GeometryValues v = valuesOf(second);
    EXPECT_EQ(v.positions, (std::vector<OSG::Vec3f>{{7, 8, 9}}));
    EXPECT_TRUE(v.normals.empty());
    // A file without colours gives white vertices, so the expected colour is white and not an
    // empty list.
    EXPECT_EQ(v.colours, (std::vector<OSG::Vec3f>{{1, 1, 1}}));
    EXPECT_TRUE(v.alphas.empty());
    EXPECT_TRUE(v.texCoords.empty());
    EXPECT_FALSE(v.multiIndexed);
    // Without faces the geometry is drawn as points; a primitive type kept from the first file's
    // triangle would show here.
    EXPECT_EQ(v.types, (std::vector<unsigned>{GL_POINTS}));
}

// The dialog's event loop runs inside a read: a read started from it is refused and the first one
// goes on undisturbed.
TEST_F(PlyRead, NoSecondReadStartsWhileTheDialogIsOpen)
{
    OSG::NodeRecPtr inner;
    // Runs in the middle of the outer read. The inner file is valid, so a null result can only
    // mean that the read was refused. It calls the reader directly, because the fixture's read()
    // would clear the log of the outer read.
    reader.setDialogRunner([&](LoadPLYDialog&) {
        inner = reader.read(write("inner.ply", ascii("element vertex 1\n" + xyz, "9 9 9\n")));
        return static_cast<int>(QDialog::Rejected);
    });
    // The property intensity is no standard one and makes the reader ask the dialog; without it
    // the inner read would never start.
    OSG::NodeRecPtr outer = read(ascii("element vertex 1\n" + xyz + "property float intensity\n", "1 2 3 4\n"));
    EXPECT_EQ(inner, nullptr);
    EXPECT_TRUE(log.contains("is being read"));
    ASSERT_NE(outer, nullptr);
    // The inner file has no custom property, so the flag would be false if the refused read had
    // reset or replaced the state of the outer one.
    EXPECT_TRUE(reader.getFlags().hasCustomProperties);
    EXPECT_EQ(valuesOf(outer).positions, (std::vector<OSG::Vec3f>{{1, 2, 3}}));

    // Once it is done, reading works again.
    EXPECT_NE(read(ascii("element vertex 1\n" + xyz, "9 9 9\n")), nullptr);
}

// The reader draws the progress line at the vertices where a call for every vertex would draw it,
// whether the values arrive one by one or the vertices whole records at a time (in runs across
// read blocks).
TEST_F(PlyRead, ProgressLineIsDrawnWhereItChanges)
{
    struct Case
    {
        bool binary;
        long count;
    };
    // The counts cover a single vertex, which is first and last at once, and totals on both sides
    // of 100. The largest binary body is 100000 records of 12 bytes, 1.2 million bytes, and so
    // spans many read blocks.
    for (const Case c : {Case{false, 1}, Case{false, 2}, Case{false, 150}, Case{false, 1000}, Case{true, 1},
                         Case{true, 1000}, Case{true, 100000}}) {
        SCOPED_TRACE(::testing::Message() << (c.binary ? "binary " : "ascii ") << c.count);
        std::string body;
        std::ostringstream expected;
        // One loop builds the body and the expected output, calling printProgress once for each
        // vertex, as a plain reader would.
        for (long i = 0; i < c.count; ++i) {
            body += c.binary ? f32(float(i)) + f32(0) + f32(0) : std::to_string(i) + " 0 0\n";
            printProgress(expected, "Processing Vertices", i, c.count);
        }
        std::ostringstream shown;
        std::streambuf* standardOutput = std::cout.rdbuf(shown.rdbuf());
        OSG::NodeRecPtr node = read(ply(c.binary ? "binary_little_endian" : "ascii",
                                        "element vertex " + std::to_string(c.count) + "\n" + xyz, body));
        // Has to come before the assertion. A failing ASSERT leaves the function and destroys the
        // string stream, and std::cout would be left pointing at a dead buffer.
        std::cout.rdbuf(standardOutput);
        ASSERT_NE(node, nullptr);
        // Compares the complete output, so anything else the read printed to std::cout would fail
        // the test too.
        EXPECT_EQ(shown.str(), expected.str());
    }
}

// Items taken in runs of any length draw the line where a call for every item draws it.
TEST(PlyProgress, RunsDrawTheLineWhereSingleItemsDo)
{
    // The totals include one item, a total just below 100 and one that is no multiple of the
    // longer runs. Runs longer than the total take all items in one call.
    for (long total : {1L, 99L, 1000L, 12345L}) {
        std::ostringstream single;
        for (long i = 0; i < total; ++i)
            printProgress(single, "Items", i, total);
        for (long run : {1L, 7L, 100L, 1000L, 100000L}) {
            SCOPED_TRACE(::testing::Message() << total << " items in runs of " << run);
            std::ostringstream shown;
            std::streambuf* standardOutput = std::cout.rdbuf(shown.rdbuf());
            PlyProgressLine line("Items", total);
            // Each run goes from first up to, but not including, its end, and the last one is cut
            // at the total. With 99 items in runs of 7, the last call is for 98 to 99.
            for (long first = 0; first < total; first += run)
                line.advance(first, std::min(first + run, total));
            std::cout.rdbuf(standardOutput);
            EXPECT_EQ(shown.str(), single.str());
        }
    }
}

TEST(PlyProgress, RedrawsAboutAHundredTimesAndEndsWithTheFullLine)
{
    std::ostringstream out;
    for (long i = 0; i < 1000; ++i)
        printProgress(out, "Processing Vertices", i, 1000);
    const std::string text = out.str();
    std::vector<std::string> pieces;
    std::string piece;
    // Splits the output after each carriage return or line feed and keeps that character in the
    // piece. This way the checks also see that a redraw returns to the start of the line and only
    // the last one ends it.
    for (char c : text) {
        piece += c;
        if (c == '\r' || c == '\n') {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    // Nothing may follow the last line end, otherwise the text would hold an unfinished line.
    EXPECT_TRUE(piece.empty());
    // The line is redrawn at each multiple of 11, which is 91 times from 0 to 990, and once more
    // at vertex 999. The percentage is cut to a whole number: vertex 11 is 1.1 percent and shows
    // as 1%.
    ASSERT_EQ(pieces.size(), 92u); // 0, 11, ..., 990 and the last vertex
    EXPECT_EQ(pieces[0], "  [Processing Vertices: 0% ]\r");
    EXPECT_EQ(pieces[1], "  [Processing Vertices: 1% ]\r");   // vertex 11
    EXPECT_EQ(pieces[90], "  [Processing Vertices: 99% ]\r"); // vertex 990
    EXPECT_EQ(pieces[91], "  [Processing Vertices: 100%]\n");

    std::ostringstream small;
    // Item 0 of 1 is also the last one, so the full line comes at once without a 0% line before
    // it.
    printProgress(small, "P", 0, 1);
    // A total of zero prints nothing and must not divide by zero; the text below holds only the
    // line of the call before.
    printProgress(small, "P", 0, 0);
    EXPECT_EQ(small.str(), "  [P: 100%]\n");
}

} // namespace
