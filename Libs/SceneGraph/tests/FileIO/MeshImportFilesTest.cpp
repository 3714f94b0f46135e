// The files an import opens through the confined file system are counted, and every one is
// closed again once the import is over, also when a malformed model makes the import library
// give up half-way without closing what it opened. The bytes of the files it opens besides the
// model file are told, each file once however many names it has, as the import's processor time
// and memory grow with them. The fuzzing keeps the library's own leaks out
// of its reports, and with them any stream of ours the library would keep: this count, and the
// process's open descriptors, are what show such a stream.
#include "OSGMeshImport.h"

#include "SceneFileTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

const char* const TriangleGltf = R"({
  "asset": {"version": "2.0"},
  "scenes": [{"nodes": [0]}],
  "nodes": [{"mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
  "buffers": [{"byteLength": 36, "uri": "BUFFER"}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                 "min": [0, 0, 0], "max": [1, 1, 0]}]
})";

std::size_t openDescriptors()
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

std::string gltfWithBuffer(const std::string& buffer)
{
    std::string text = TriangleGltf;
    return text.replace(text.find("BUFFER"), 6, buffer);
}

TEST(MeshImportFiles, EveryFileAnImportOpensIsClosedAgain)
{
    VyrTest::TempDir folder;
    auto             write = [&](const std::string& name, const std::string& text) {
        OSGTest::writeText(folder.file(name), text);
        return folder.file(name);
    };
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    write("tri.bin", std::string(reinterpret_cast<const char*>(triangle), sizeof(triangle)));
    write("cut.bin", std::string(reinterpret_cast<const char*>(triangle), 20));
    write("quad.mtl", "newmtl red\nKd 1 0 0\n");

    struct Case
    {
        const char* what;
        std::string model;
        OSG::UInt32 files; // at least opened
        bool        read;
        OSG::UInt64 told;      // the bytes of the files named, the last told
        OSG::UInt64 materials; // the materials they define, the last told
    } cases[] = {
        {"an obj with its material file",
         write("quad.obj", "mtllib quad.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nusemtl red\nf 1 2 3\n"), 2, true, 20, 1},
        {"a glTF with its buffer file", write("tri.gltf", gltfWithBuffer("tri.bin")), 2, true, 36, 0},
        {"a glTF whose buffer file is cut short", write("cut.gltf", gltfWithBuffer("cut.bin")), 2, false, 20, 0},
        {"a glTF whose buffer file is missing", write("lost.gltf", gltfWithBuffer("lost.bin")), 1, false, 0, 0},
        {"an obj whose material file is missing",
         write("lost.obj", "mtllib lost.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n"), 1, true, 0, 0},
        {"a COLLADA file broken off", write("junk.dae", "<COLLADA><library_geometries><geometry"), 1, false, 0, 0},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::size_t before = openDescriptors();
        {
            std::vector<std::pair<OSG::UInt64, OSG::UInt64>> told;
            OSG::MeshImport import(c.model, OSG::UInt64(1) << 20, [&told](OSG::UInt64 bytes, OSG::UInt64 materials) {
                told.emplace_back(bytes, materials);
            });
            import.run();
            EXPECT_EQ(import.getScene() != nullptr, c.read) << import.getError();
            import.release();
            EXPECT_GE(import.getOpenedStreams(), c.files);
            EXPECT_EQ(told.empty() ? 0 : told.back().first, c.told);
            EXPECT_EQ(told.empty() ? 0 : told.back().second, c.materials);
            EXPECT_LE(told.size(), 1u) << "each file is told once";
        }
        EXPECT_EQ(openDescriptors(), before);
    }
}

// A file is counted once however many names the model reaches it by: one name listed again, hard
// links to one file, a link to the model itself. Copies are files of their own.
TEST(MeshImportFiles, AFileIsCountedOnceWhateverItsNames)
{
    VyrTest::TempDir  folder;
    const std::string material = "newmtl red\nKd 1 0 0\n";
    OSGTest::writeText(folder.file("red.mtl"), material);
    OSGTest::writeText(folder.file("copy.mtl"), material);
    std::filesystem::create_hard_link(folder.file("red.mtl"), folder.file("linked.mtl"));
    std::filesystem::create_symlink("red.mtl", folder.file("symlinked.mtl"));
    const std::string shape = "v 0 0 0\nv 1 0 0\nv 1 1 0\nusemtl red\nf 1 2 3\n";
    const std::string model = folder.file("model.obj");

    struct Case
    {
        const char* what;
        std::string libraries; // the mtllib lines
        size_t      files;     // the material's bytes told, in files
    } cases[] = {
        {"one name listed three times", "mtllib red.mtl\nmtllib red.mtl\nmtllib red.mtl\n", 1},
        {"a name, its hard link and a link to it", "mtllib red.mtl\nmtllib linked.mtl\nmtllib symlinked.mtl\n", 1},
        {"a hard link and a copy", "mtllib linked.mtl\nmtllib copy.mtl\n", 2},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OSGTest::writeText(model, c.libraries + shape);
        std::vector<std::pair<OSG::UInt64, OSG::UInt64>> told;
        OSG::MeshImport import(model, OSG::UInt64(1) << 20, [&told](OSG::UInt64 bytes, OSG::UInt64 materials) {
            told.emplace_back(bytes, materials);
        });
        import.run();
        EXPECT_NE(import.getScene(), nullptr) << import.getError();
        import.release();
        EXPECT_EQ(told.empty() ? 0 : told.back().first, c.files * material.size());
        // Its material counts once a file too.
        EXPECT_EQ(told.empty() ? 0 : told.back().second, c.files);
        EXPECT_EQ(told.size(), c.files) << "each file is told once";
    }

    // The model itself, named again through a hard link, was counted before the import.
    const std::string self = folder.file("self.obj");
    OSGTest::writeText(self, "mtllib self-linked.mtl\n" + shape);
    std::filesystem::create_hard_link(self, folder.file("self-linked.mtl"));
    std::vector<OSG::UInt64> told;
    OSG::MeshImport          import(self, OSG::UInt64(1) << 20,
                                    [&told](OSG::UInt64 bytes, OSG::UInt64) { told.push_back(bytes); });
    import.run();
    import.release();
    EXPECT_EQ(told, std::vector<OSG::UInt64>());
}

// A material file's materials are its lines that define one ("newmtl", a blank and its name,
// after blanks), counted as the import opens it: each costs the import some 34 KiB however few
// bytes define it. Lines that only look alike do not count, nor does a hole of a sparse file, whose
// zeros read as the rest of a line.
TEST(MeshImportFiles, AMaterialFilesMaterialsAreTheLinesThatDefineOne)
{
    VyrTest::TempDir  folder;
    const std::string model = folder.file("model.obj");
    OSGTest::writeText(model, "mtllib materials.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nusemtl a\nf 1 2 3\n");
    // Far apart, with the zeros of a hole between (holes are of whole blocks).
    const std::string apart = "newmtl a\n" + std::string(std::size_t(1) << 20, '#') + "\nnewmtl b\n";
    struct Case
    {
        const char* what;
        std::string text;
        OSG::UInt64 hole; // bytes of a hole after the text's first line, 0: none
        OSG::UInt64 materials;
    } cases[] = {
        {"lines of all kinds",
         "newmtl a\nKd 1 0 0\n  newmtl b\n\tnewmtl\tc\r\nnewmtl d\r\n# newmtl e\nnewmtlf\nnewmtl\nxnewmtl g\n"
         "Newmtl h\nusemtl i\nnewmtl j",
         0, 5},
        {"two far apart", apart, 0, 2},
        {"two with a hole between", "newmtl a\n" + std::string(4096 - 9, '#'), OSG::UInt64(1) << 20, 1},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OSGTest::writeText(folder.file("materials.mtl"), c.text);
        if(c.hole > 0)
        {
            // The hole, then what would define a material after a line's end: the zeros before it
            // end no line.
            std::filesystem::resize_file(folder.file("materials.mtl"), 4096 + c.hole);
            std::ofstream(folder.file("materials.mtl"), std::ios::app | std::ios::binary) << "newmtl z\n";
        }
        std::vector<OSG::UInt64> told;
        OSG::MeshImport          import(model, OSG::UInt64(1) << 30,
                                        [&told](OSG::UInt64, OSG::UInt64 materials) { told.push_back(materials); });
        import.run();
        import.release();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told.back(), c.materials);
    }
}

} // namespace
