// The scene-file reader plug-in as the host loads it: registration, the filter over the scene-file
// handler's readable suffixes, and reading good and broken files.

#include "HostileFiles.h"
#include "LogCapture.h"
#include "OSGGeometry.h"
#include "OSGGroup.h"
#include "OSGName.h"
#include "OSGNode.h"
#include "OSGSceneFileHandler.h"
#include "OSGTraverse.h"
#include "PluginHost.h"
#include "PluginInstanceInfo.h"
#include "PluginRegistration.h"
#include "PluginRegistry.h"
#include "RegistrationChecks.h"
#include "Uuid.h"

#include <gtest/gtest.h>

#include <list>

namespace {

// Maps a null node and a node without a name to the empty string, since building a std::string
// from a null pointer is undefined.
std::string nameOf(OSG::Node* node)
{
    const OSG::Char8* name = node ? OSG::getName(node) : nullptr;
    return name ? name : "";
}

// Copies the handler's character pointers into strings, keeping their order, so that callers
// compare text and not addresses.
std::list<std::string> suffixes(OSG::UInt32 flags)
{
    std::list<const OSG::Char8*> list;
    OSG::SceneFileHandler::the()->getSuffixList(list, flags);
    return {list.begin(), list.end()};
}

// Triangles of every geometry below the root.
unsigned countTriangles(OSG::Node* root)
{
    unsigned triangles = 0;
    // Returning Continue for each node makes the walk go on to the children, so geometry at any
    // depth is counted; nodes with another core add nothing.
    OSG::traverse(root, [&](OSG::Node* node) {
        if (auto* geometry = dynamic_cast<OSG::Geometry*>(node->getCore()))
            for (auto it = geometry->beginTriangles(); it != geometry->endTriangles(); ++it)
                ++triangles;
        return OSG::ActionBase::Continue;
    });
    return triangles;
}

// Loads the reader library alone, so whatever the host lists as reader or writer comes from it.
class ScenesipTest : public ::testing::Test
{
protected:
    VyrTest::LogCapture log;
    PluginHost host{SCENESIP_LIBRARY};
    VyrTest::TempDir files;
};

TEST_F(ScenesipTest, RegistersAsTheSceneFileReader)
{
    const PluginRegistration* r =
        expectOnlyRegistration(*host.kernel->getPluginRegistry(), "OSGLoaderPlugin",
                               Util::uuidFromString("d4411f94-a40a-44af-a6c5-3994a60e89f1", false), "OSGLoader", 10000);
    // An ASSERT, because the class id is read through this pointer further down.
    ASSERT_NE(r, nullptr);

    ASSERT_EQ(host.readers().size(), 1u);
    EXPECT_TRUE(host.writers().empty());
    auto* plugin = dynamic_cast<IPlugin*>(host.reader());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getInstanceInfo()->getName(), "OSGLoaderPlugin_Default");
    // Asking for the plug-in's own class id gives null: that id names the class in the registry,
    // not an interface it hands out.
    EXPECT_EQ(plugin->queryInterface(*r->classId), nullptr);
}

TEST_F(ScenesipTest, FilterHasOneEntryPerReadableSuffixInTheHandlersOrder)
{
    std::string expected;
    // The separator goes before each entry except the first, so the text neither starts nor ends
    // with ";;".
    for (const std::string& s : suffixes(OSG::SceneFileType::OSG_READ_SUPPORTED))
        expected += (expected.empty() ? "" : ";;") + s + " (*." + s + ")";
    // An empty suffix list would make the comparison below hold for an empty filter as well.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(host.reader()->getFilter(), expected);
    EXPECT_NE(expected.find("osb (*.osb)"), std::string::npos);
    EXPECT_NE(expected.find("osg (*.osg)"), std::string::npos);
    for (const char* mesh :
         {"obj (*.obj)", "stl (*.stl)", "off (*.off)", "3ds (*.3ds)", "dae (*.dae)", "gltf (*.gltf)", "glb (*.glb)"})
        EXPECT_NE(expected.find(mesh), std::string::npos) << mesh;
    // Checks that the host's own parser understands the filter: each suffix the handler reports
    // must be matched again from the filter text.
    for (const std::string& s : suffixes(OSG::SceneFileType::OSG_READ_SUPPORTED))
        EXPECT_TRUE(IFileIO::matchesFilter(host.reader(), s)) << s;
    // The PLY reader owns ".ply".
    EXPECT_FALSE(IFileIO::matchesFilter(host.reader(), "ply"));
    // Looks at the whole capture, so a complaint from any of the filter calls above would show
    // here.
    EXPECT_FALSE(log.contains("invalid filter string"));
}

TEST_F(ScenesipTest, ReadsNativeFilesWithTheirNodeNames)
{
    // The root gets two children, SCENE with body below it and PLUGIN_DATA, so the checks cover
    // both depth and sibling order.
    OSG::NodeRecPtr root = makeNamedGroup("FILE_ROOT");
    OSG::NodeRecPtr scene = makeNamedGroup("SCENE", root);
    makeNamedGroup("body", scene);
    makeNamedGroup("PLUGIN_DATA", root);
    // The upper-case entry shows that the suffix is matched without regard to case, for writing
    // and for reading.
    for (const char* suffix : {"osb", "osg", "OSB"}) {
        SCOPED_TRACE(suffix);
        const std::string path = (files.path() / (std::string("scene.") + suffix)).string();
        // Writes through the handler directly, as no writer plug-in is loaded in this fixture.
        ASSERT_TRUE(OSG::SceneFileHandler::the()->write(root, path.c_str()));
        OSG::NodeRecPtr read = host.reader()->read(path);
        // Stops here on null, since the following lines dereference the node.
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(nameOf(read), "FILE_ROOT");
        ASSERT_EQ(read->getNChildren(), 2u);
        EXPECT_EQ(nameOf(read->getChild(0)), "SCENE");
        EXPECT_EQ(nameOf(read->getChild(0)->getChild(0)), "body");
        EXPECT_EQ(nameOf(read->getChild(1)), "PLUGIN_DATA");
        // Every read is a new graph.
        EXPECT_NE(host.reader()->read(path), read);
    }
}

TEST_F(ScenesipTest, ReadsTheMeshFormatsOfTheHandler)
{
    // One mesh file: its name, whose suffix selects the format, its full text, and the number of
    // triangles expected after reading.
    struct Case
    {
        const char* file;
        std::string text;
        unsigned triangles;
    };
    // The OBJ quad is a single face with four corners and counts as 2 triangles; the OFF quad
    // lists its two triangles as separate faces, so it also gives 2; the STL holds one facet.
    const Case cases[] = {
        {"quad.obj", "o Plane\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", 2},
        {"tri.stl",
         "solid tri\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
         "endsolid tri\n",
         1},
        {"quad.off", "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n3 0 2 3\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The file helper returns the path it wrote, which goes straight to the reader.
        OSG::NodeRecPtr root = host.reader()->read(files.write(c.file, c.text));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(countTriangles(root), c.triangles);
    }
}

TEST_F(ScenesipTest, FilesThatCannotBeReadGiveNullAndALoggedReason)
{
    OSG::NodeRecPtr root = makeNamedGroup("FILE_ROOT");
    const std::string good = (files.path() / "good.osb").string();
    // A valid file is needed first, because the cut-short case is made from its bytes.
    ASSERT_TRUE(OSG::SceneFileHandler::the()->write(root, good.c_str()));
    const std::string bytes = VyrTest::readFile(good);
    // The folder carries a readable suffix, so it cannot be turned away for its name alone.
    std::filesystem::create_directories(files.path() / "folder.osb");

    struct Case
    {
        const char* what;
        std::string path;
    };
    // The cut binary keeps the first half of the good file: of 401 bytes it would keep 200, as the
    // division rounds down. The cut STL is 17 characters of text and 70 zero bytes, 87 in all.
    const Case cases[] = {
        {"missing file", (files.path() / "missing.osb").string()},
        {"empty binary file", files.write("empty.osb", "")},
        {"binary garbage", files.write("garbage.osb", std::string(300, '\x7f'))},
        {"binary cut short", files.write("cut.osb", bytes.substr(0, bytes.size() / 2))},
        {"text garbage", files.write("garbage.osg", "this is { not a scene")},
        {"unknown suffix", files.write("scene.xyz", "whatever")},
        {"empty mesh", files.write("empty.obj", "")},
        {"words for a mesh", files.write("words.off", "OFF\nthis is no mesh\n")},
        {"mesh cut short", files.write("cut.stl", std::string("binary stl header") + std::string(70, '\0'))},
        {"folder", (files.path() / "folder.osb").string()},
        {"no file name", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the lines of the previous case, so that the reason found below belongs to this
        // path.
        log.clear();
        EXPECT_EQ(host.reader()->read(c.path), nullptr);
        // The text looked for is the prefix of OpenSG's own messages, so the reason has to come
        // from the library and not from the plug-in's catch blocks alone.
        EXPECT_TRUE(log.contains("OpenSG ")) << "no reason logged";
    }
}

// A named pipe given as the scene file would block the reading thread for good, a device
// would be read without end: each is refused at once (the scene-file handler's tests go
// through every format).
TEST_F(ScenesipTest, PipesDevicesFoldersAndOverSizeFilesAreRefusedAtOnce)
{
    // The list depends on the user: root gets four kinds and so 4 x 2 = 8 files, others get three
    // kinds and 6 files, because a device node cannot be made.
    for (const VyrTest::HostileFileCase& c : VyrTest::hostileFileCases()) {
        // One native and one mesh suffix, so the refusal is checked for both sorts of format.
        for (const char* suffix : {".osb", ".gltf"}) {
            const std::string path = (files.path() / (std::string(c.what) + suffix)).string();
            SCOPED_TRACE(path);
            // One byte above the handler's limit is the smallest size that must be refused. The
            // size matters for the over-size kind; the other kinds ignore it.
            ASSERT_TRUE(VyrTest::makeHostileFile(path, c.kind, OSG::SceneFileHandler::the()->getMaxFileBytes() + 1));
            log.clear();
            EXPECT_EQ(host.reader()->read(path), nullptr);
            // Each kind has its own message, so a refusal for some other reason does not pass.
            EXPECT_TRUE(log.contains(c.message));
        }
    }
}

} // namespace
