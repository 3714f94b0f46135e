// Broken native scene files: each gets one logged warning and a null result, never a
// crash and never a partly built scene; nothing read stays alive afterwards.
#include "OSGBinarySceneFormat.h"
#include "OSGGroup.h"
#include "OSGName.h"
#include "OSGNativeNesting.h"
#include "OSGNativeSceneBuilder.h"
#include "OSGSceneFileHandler.h"
#include "OSGTransform.h"

#include "SceneFileHostileScenes.h"
#include "SceneFileTestUtil.h"
#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace OSG;

namespace
{

// Reads `path` and expects a null result, a warning naming the file, and no container
// left alive by the attempt.
void expectRejected(const std::string& path, const std::string& what, const std::string& message = "")
{
    // The count is taken before the read, so the comparison at the end sees just what this attempt
    // left alive. Scenes a caller already holds are in both numbers and cancel out.
    UInt32     before = OSGTest::liveContainers();
    NodeRecPtr node;
    {
        // The capture has to exist before the read, or the warning would be missed. The ASSERT
        // below leaves only this helper, so a caller looping over cases goes on with its next one.
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        node = SceneFileHandler::the()->read(path.c_str());
        ASSERT_FALSE(log.pieces().empty()) << what;
        // rfind with position 0 can match only at the very start, so this checks that the text
        // begins with WARNING and does not merely contain it.
        EXPECT_EQ(log.pieces().front().rfind("WARNING", 0), 0u) << what;
        EXPECT_NE(log.pieces().front().find(path), std::string::npos) << what << ": " << log.pieces().front();
        // An empty message means the caller does not care about the reason, as with the truncated
        // files, where it depends on where the cut fell.
        if(!message.empty())
        {
            EXPECT_NE(log.pieces().front().find(message), std::string::npos) << what << ": " << log.pieces().front();
        }
    }
    EXPECT_EQ(node, nullptr) << what;
    // If the read had returned a scene, `node` would still hold it here, and this check would fail
    // along with the null check above.
    EXPECT_EQ(OSGTest::liveContainers(), before) << what;
}

// The bytes this process has read from files so far, as the kernel counts them.
UInt64 bytesReadSoFar()
{
    // Linux lists one "name: number" pair per line here, so reading a word and then a number steps
    // through the file. The colon stays part of the key. rchar counts the bytes handed over by
    // read calls, even when they come from the page cache and not from disk.
    std::ifstream in("/proc/self/io");
    std::string   key;
    UInt64        value = 0;
    while(in >> key >> value)
    {
        if(key == "rchar:")
            return value;
    }
    // This marks the test as failed without stopping it. The 0 returned afterwards is only a
    // filler, not a measurement.
    ADD_FAILURE() << "/proc/self/io tells no rchar";
    return 0;
}

// ---- a small encoder of binary scene files, to build broken ones --------------------

struct OsbType
{
    // Both strings go into the file as they stand, so a test can declare a type or a field that
    // the program does not have.
    std::string                                      name;
    std::vector<std::pair<std::string, std::string>> fields; // name, field type
};

// Builds a binary scene file table by table: magic, version, types, containers, then field data. A
// container's id is its position counted from 1, and 0 is the null pointer, while type indices
// count from 0. With containers {0, 0}, the ids are @1 and @2, both of the first type.
struct OsbFile
{
    std::vector<OsbType>                         types;
    std::vector<UInt32>                          containers; // type index per container
    // The fields of a container follow the order in its type's field list, and the innermost
    // vector holds the raw bytes of one value.
    std::vector<std::vector<std::vector<UInt8>>> data;       // per container, per field

    // Nothing is checked against anything else here: wrong type indices, ids and value lengths are
    // written just as given, which is what lets the tests build broken files.
    std::vector<UInt8> bytes() const
    {
        MemoryBinaryDataHandler out;
        out.put(BinarySceneFormat::Magic, sizeof(BinarySceneFormat::Magic));
        out.putValue(BinarySceneFormat::Version);
        out.putValue(static_cast<UInt32>(types.size()));
        for(const OsbType& type : types)
        {
            out.putValue(type.name);
            out.putValue(static_cast<UInt32>(type.fields.size()));
            for(const auto& field : type.fields)
            {
                out.putValue(field.first);
                out.putValue(field.second);
            }
        }
        out.putValue(static_cast<UInt32>(containers.size()));
        for(UInt32 type : containers)
            out.putValue(type);
        for(const auto& fields : data)
        {
            for(const auto& field : fields)
            {
                // Each value is preceded by its length in bytes, taken from the vector and not
                // from the field type. A UInt32 field given five bytes is thus written with length
                // 5, and the reader has to notice the mismatch.
                out.putValue(static_cast<UInt32>(field.size()));
                out.put(field.data(), field.size());
            }
        }
        return out.getData();
    }
};

// Encodes numbers as four bytes each, in the handler's own byte order. It serves for single ids as
// well as for lists, where the first number is the count: u32s({1, 3}) is a list of one id, @3.
std::vector<UInt8> u32s(std::initializer_list<UInt32> values)
{
    MemoryBinaryDataHandler out;
    for(UInt32 v : values)
        out.putValue(v);
    return out.getData();
}

// A children value is a count followed by that many ids, so u32s({0}) is an empty list.
const OsbType NodeChildren{"Node", {{"children", "MFUnrecChildNodePtr"}}};
// A core value is one bare id without a count, so here u32s({0}) is a null pointer.
const OsbType NodeCoreOnly{"Node", {{"core", "SFUnrecChildNodeCorePtr"}}};

// Each test gets its own fixture object and so its own folder and fresh good files; a test may
// overwrite files without disturbing the others.
class NativeRobustness : public ::testing::Test
{
  protected:
    // A small valid scene in both formats.
    void SetUp() override
    {
        // The contents matter to the tests that patch the binary file: they search it for names
        // such as Transform, travMask and volume, so a change to this scene can break those cases.
        NodeRecPtr root = Node::create();
        root->setCore(GroupRecPtr(Group::create()));
        setName(root, "FILE_ROOT");
        NodeRecPtr      child     = Node::create();
        TransformRecPtr transform = Transform::create();
        child->setCore(transform);
        setName(child, "child");
        root->addChild(child);
        // A fatal failure in SetUp keeps the test body from running, so no test works on good
        // files that were never written.
        ASSERT_TRUE(SceneFileHandler::the()->write(root, file("good.osb").c_str()));
        ASSERT_TRUE(SceneFileHandler::the()->write(root, file("good.osg").c_str()));
    }

    std::string file(const std::string& name) const { return _folder.file(name); }

    // Writes the bytes as they are and returns the full path, ready for a read. The name decides
    // the format: the truncation test also passes .osg names here.
    std::string writeOsb(const std::string& name, const std::vector<UInt8>& bytes)
    {
        OSGTest::writeBytes(file(name), bytes);
        return file(name);
    }

    std::string writeOsg(const std::string& name, const std::string& text)
    {
        OSGTest::writeText(file(name), text);
        return file(name);
    }

    // The good binary file with `from` replaced by `to` (same length).
    std::vector<UInt8> patched(const std::string& from, const std::string& to)
    {
        // Replacing text by text of equal length keeps every later byte in its place and every
        // stored length right, so the reader meets just the one wrong name.
        std::vector<UInt8> bytes = OSGTest::readBytes(file("good.osb"));
        std::string        text(bytes.begin(), bytes.end());
        // The string was built from a byte range, so zero bytes do not end it and the search
        // covers the whole file. Only the first match is replaced.
        SizeT              at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        EXPECT_EQ(from.size(), to.size());
        if(at != std::string::npos)
            std::memcpy(bytes.data() + at, to.data(), to.size());
        return bytes;
    }

    // Every file these tests write lies in here. One test counts the folder's entries, so an
    // additional file made in SetUp would change its expected number.
    VyrTest::TempDir _folder;
};

// The control for the tests below: they break copies of these files, and a rejection would prove
// nothing if the unbroken files were refused too.
TEST_F(NativeRobustness, TheGoodFilesRead)
{
    EXPECT_NE(NodeRecPtr(SceneFileHandler::the()->read(file("good.osb").c_str())), nullptr);
    EXPECT_NE(NodeRecPtr(SceneFileHandler::the()->read(file("good.osg").c_str())), nullptr);
}

TEST_F(NativeRobustness, EveryTruncationIsRejected)
{
    for(const char* name : {"good.osb", "good.osg"})
    {
        std::vector<UInt8> bytes  = OSGTest::readBytes(file(name));
        std::string        suffix = std::string(name).substr(4);
        // Text files may lose trailing blank lines and stay complete.
        SizeT end = bytes.size();
        // Leaves `end` just past the last character that matters. A text of 100 bytes ending in
        // "}\n" gives 99, so the longest cut tried has 98 bytes and lacks the closing brace. A
        // binary file keeps its full size as `end`, so its longest cut lacks one byte.
        while(suffix == ".osg" && end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == ' '))
            --end;
        // Starts at 0, so the completely empty file is tried as well.
        for(SizeT size = 0; size < end; ++size)
        {
            std::vector<UInt8> cut(bytes.begin(), bytes.begin() + size);
            expectRejected(writeOsb("cut" + suffix, cut), std::string(name) + " cut at " + std::to_string(size));
        }
    }
}

TEST_F(NativeRobustness, BrokenBinaryFilesAreRejected)
{
    std::vector<UInt8> version  = OSGTest::readBytes(file("good.osb"));
    // The magic fills bytes 0 to 7 and the version starts at byte 8 with its lowest byte, so this
    // turns the file into version 2.
    version[8]                  = 2;
    std::vector<UInt8> trailing = OSGTest::readBytes(file("good.osb"));
    trailing.push_back(0);

    const OsbType coreTypes[] = {{"FileIOTestCore", {{"payload", "SFUnrecFieldContainerPtr"}}},
                                 {"KindsTestContainer", {{"single", "SFUnrecFieldContainerPtr"}}}};
    // Node @1 has core @2, @2 points to @3 and @3 back to @2. The loop does not pass through the
    // root, so checking the root alone would not find it.
    OsbFile       cycle{{NodeCoreOnly, coreTypes[0], coreTypes[1]}, {0, 1, 2}, {{u32s({2})}, {u32s({3})}, {u32s({2})}}};
    // Nodes @1 and @2 both list @3 as their child; @3 itself has none.
    OsbFile       twoParents{{NodeChildren}, {0, 0, 0}, {{u32s({1, 3})}, {u32s({1, 3})}, {u32s({0})}}};
    // @1 has child @2, whose child is @1 again.
    OsbFile       rootAsChild{{NodeChildren}, {0, 0}, {{u32s({1, 2})}, {u32s({1, 1})}}};
    OsbFile       idOutOfRange{{NodeChildren}, {0}, {{u32s({1, 9})}}};
    // The core of @1 is @2, an id that exists but belongs to a Node, so the target's type has to
    // be checked as well as its number.
    OsbFile       wrongTarget{{NodeCoreOnly}, {0, 0}, {{u32s({2})}, {u32s({0})}}};
    OsbFile       rootNoNode{{{"Group", {}}}, {0}, {{}}};
    OsbFile       abstractType{{{"NodeCore", {}}}, {0}, {{}}};
    OsbFile       unknownType{{{"NoSuchType", {}}}, {0}, {{}}};
    OsbFile       noContainers{{NodeChildren}, {}, {}};
    OsbFile       typeIndex{{NodeChildren}, {4}, {{u32s({0})}}};
    // The count claims 0x40000000 ids in a value of eight bytes. At four bytes each that is 2^32
    // bytes, which wraps to 0 in 32-bit arithmetic, so a size check done in 32 bits would let it
    // through.
    OsbFile       hugeChildCount{{NodeChildren}, {0}, {{u32s({0x40000000u, 1})}}};
    OsbFile       hugeTypeCount{{}, {}, {}};
    // The map announces one entry, and all bytes of that entry are zero, so the attachment it
    // points to is null.
    OsbFile       nullAttachment{
        {{"Node", {{"attachments", "SFAttachmentPtrMap"}}}}, {0}, {{{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}};
    OsbFile fieldTooLong{{{"Node", {{"travMask", "SFUInt32"}}}}, {0}, {{{1, 2, 3, 4, 5}}}};
    OsbFile fieldTooShort{{{"Node", {{"travMask", "SFUInt32"}}}}, {0}, {{{1, 2, 3}}}};
    // The type order is swapped here: container @1 is the Node, @2 the Name. The string claims
    // 0x7FFFFFFF characters with four bytes left in its value. No pointer leads to @2, yet its
    // data must still be checked.
    OsbFile hugeStringCount{
        {{"Name", {{"name", "SFString"}}}, NodeChildren}, {1, 0}, {{u32s({0})}, {u32s({0x7FFFFFFF, 0})}}};
    std::vector<UInt8> hugeTypes = hugeTypeCount.bytes();
    // Eight bytes of magic and four of version come first. Setting the two low bytes makes the
    // count 65535, while only four bytes follow it in the file.
    hugeTypes[12]                = 0xFF; // the type count
    hugeTypes[13]                = 0xFF;

    struct Case
    {
        const char*        what;
        std::vector<UInt8> bytes;
        // A part of the expected warning. It ties each case to its own reason, so a file refused
        // for some other fault fails the test.
        const char*        message;
    } cases[] = {
        {"wrong magic", patched("VYR-OSB", "VYR-OSX"), "wrong magic"},
        {"other version", version, "version 2"},
        {"unknown type", patched("Transform", "Transfxrm"), "\"Transfxrm\" is unknown"},
        {"unknown field", patched("travMask", "travMasq"), "no field \"travMasq\""},
        {"field type differs", patched("SFUInt32", "SFReal32"), "SFReal32 in the file"},
        {"internal field", patched("volume", "parent"), "not kept in scene files"},
        {"trailing bytes", trailing, "follow the end"},
        {"owning cycle", cycle.bytes(), "cycle"},
        {"child of two parents", twoParents.bytes(), "child of more than one"},
        {"root as a child", rootAsChild.bytes(), "root"},
        {"id out of range", idOutOfRange.bytes(), "@9"},
        {"node as core", wrongTarget.bytes(), "takes a NodeCore"},
        {"root is no node", rootNoNode.bytes(), "not a Node"},
        {"abstract type", abstractType.bytes(), "abstract"},
        {"type unknown here", unknownType.bytes(), "unknown to this program"},
        {"no containers", noContainers.bytes(), "no scene"},
        {"type index out of range", typeIndex.bytes(), "type number 4"},
        {"child count larger than the data", hugeChildCount.bytes(), "count"},
        {"type count larger than the file", hugeTypes, "larger than the file"},
        {"null attachment", nullAttachment.bytes(), "null entry"},
        {"field longer than its value", fieldTooLong.bytes(), "more bytes"},
        {"field shorter than its value", fieldTooShort.bytes(), "corrupt"},
        {"string count larger than the file", hugeStringCount.bytes(), "corrupt"},
    };
    for(const Case& c : cases)
        expectRejected(writeOsb("broken.osb", c.bytes), c.what, c.message);
}

TEST_F(NativeRobustness, BrokenTextFilesAreRejected)
{
    // A correct first line, so that the reader gets past it to the fault in the body. The first
    // case below brings its own line instead.
    const std::string head = "#VYR-OSG 1 ascii\n";
    struct Case
    {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"wrong first line", "#VYR-OSG 2 ascii\nNode @1 {\n}\n", "wrong first line"},
        {"empty", head, "no scene"},
        {"unknown type", head + "Nodd @1 {\n}\n", "\"Nodd\" is unknown"},
        {"unknown field", head + "Node @1 {\n  colour = 1\n}\n", "no field \"colour\""},
        {"internal field", head + "Node @1 {\n  parent = null\n}\n", "not kept"},
        {"field twice", head + "Node @1 {\n  travMask = 1\n  travMask = 2\n}\n", "twice"},
        {"bad value", head + "Node @1 {\n  travMask = many\n}\n", "cannot be read"},
        {"value out of range", head + "Node @1 {\n  travMask = 4294967296\n}\n", "cannot be read"},
        {"bulk value out of range",
         head + "Node @1 {\n  core = @2\n}\nFileIOTestCore @2 {\n  indices = 1, 4294967296\n}\n", "cannot be read"},
        {"root is a name", head + "Name @2 {\n}\nNode @1 {\n}\n", "not a Node"},
        {"bad bulk value", head + "Node @1 {\n  core = @2\n}\nFileIOTestCore @2 {\n  positions = 1 2 3, 4 5\n}\n",
         "cannot be read"},
        {"bulk value with text", head + "Node @1 {\n  core = @2\n}\nFileIOTestCore @2 {\n  indices = 1, x\n}\n",
         "cannot be read"},
        {"id twice", head + "Node @1 {\n}\nNode @1 {\n}\n", "used by two"},
        {"id zero", head + "Node @0 {\n}\n", "id 0"},
        {"id too large", head + "Node @4294967296 {\n}\n", "expected the id"},
        {"missing id", head + "Node {\n}\n", "expected \"@\""},
        {"unclosed block", head + "Node @1 {\n  travMask = 1\n", "not closed"},
        {"unclosed quote", head + "Node @1 {\n  attachments = 0:@2\n}\nName @2 {\n  name = \"open\n}\n", "not closed"},
        {"no equals", head + "Node @1 {\n  travMask 1\n}\n", "expected \"=\""},
        {"unknown id", head + "Node @1 {\n  children = @2\n}\n", "@2"},
        {"bad pointer", head + "Node @1 {\n  core = 5\n}\n", "\"@<id>\""},
        {"two single pointers", head + "Node @1 {\n  core = null null\n}\n", "takes one"},
        {"bad attachment entry", head + "Node @1 {\n  attachments = @2\n}\nName @2 {\n}\n", "binding"},
        {"binding too large", head + "Node @1 {\n  attachments = 70000:@2\n}\nName @2 {\n}\n", "binding"},
        {"child cycle",
         head + "Node @1 {\n  children = @2\n}\nNode @2 {\n  children = @3\n}\nNode @3 {\n  children = @2\n}\n",
         "more than one"},
        {"self child", head + "Node @1 {\n}\nNode @2 {\n  children = @2\n}\n", "cycle"},
        {"wrong target", head + "Node @1 {\n  core = @1\n}\n", "takes a NodeCore"},
    };
    for(const Case& c : cases)
        expectRejected(writeOsg("broken.osg", c.text), c.what, c.message);
}

TEST_F(NativeRobustness, ScenesNestedDeeperThanTheLimitAreRejected)
{
    // A chain of nodes, each the only child of the one before: releasing or traversing a
    // far deeper one would overflow the stack, so the readers refuse it.
    auto chain = [](UInt32 length, OsbFile& osb, std::string& osg) {
        // All containers use type 0, the only one in the table. Assigning whole new values to both
        // outputs lets the lambda be called again with the same variables.
        osb = OsbFile{{NodeChildren}, std::vector<UInt32>(length, 0), {}};
        osg = "#VYR-OSG 1 ascii\n";
        for(UInt32 id = 1; id <= length; ++id)
        {
            // The last node gets an empty list and ends the chain. For a length of 3 the values
            // are {1, 2}, {1, 3} and {0}, that is @1 to @2 to @3.
            osb.data.push_back({id < length ? u32s({1, id + 1}) : u32s({0})});
            osg += "Node @" + std::to_string(id) + " {\n";
            if(id < length)
                osg += "  children = @" + std::to_string(id + 1) + "\n";
            osg += "}\n";
        }
    };
    OsbFile     osb;
    std::string osg;

    // The boundary is tested from both sides: exactly MaxNesting levels must read, one more must
    // not.
    chain(NativeSceneBuilder::MaxNesting, osb, osg);
    for(const std::string& path : {writeOsb("deepest.osb", osb.bytes()), writeOsg("deepest.osg", osg)})
    {
        NodeRecPtr root = SceneFileHandler::the()->read(path.c_str());
        ASSERT_NE(root, nullptr) << path;
        // The root counts as level 1. The walk ends at the first node without exactly one child,
        // so a chain cut short by the reader would give a smaller depth.
        UInt32 depth = 1;
        for(Node* n = root; n->getNChildren() == 1; n = n->getChild(0))
            ++depth;
        EXPECT_EQ(depth, NativeSceneBuilder::MaxNesting) << path;
    }

    chain(NativeSceneBuilder::MaxNesting + 1, osb, osg);
    expectRejected(writeOsb("deeper.osb", osb.bytes()), "binary chain", "nested");
    expectRejected(writeOsg("deeper.osg", osg), "text chain", "nested");

    // The same through visits: the root's children each hold a VisitSubTree visiting the
    // next one, so `links` children make a chain of 2 * links containers. A visit is no
    // parent, yet traversals recurse along it all the same.
    auto visits = [](UInt32 links, OsbFile& osb, std::string& osg) {
        const OsbType       node{"Node", {{"children", "MFUnrecChildNodePtr"}, {"core", "SFUnrecChildNodeCorePtr"}}};
        const OsbType       visit{"VisitSubTree", {{"subTreeRoot", "SFWeakNodePtr"}}};
        // The braces make a vector with one element, the child count that leads the list;
        // parentheses would make `links` zeros.
        std::vector<UInt32> children{links};
        osg = "#VYR-OSG 1 ascii\nNode @1 {\n  children =";
        for(UInt32 i = 0; i < links; ++i)
        {
            // Nodes take the even ids and the visits between them the odd ones. With two links the
            // root lists @2 and @4, @2 has core @3, and @3 visits @4: a chain of four containers.
            children.push_back(2 + 2 * i);
            osg += " @" + std::to_string(2 + 2 * i);
        }
        osg += "\n}\n";
        // u32s needs its numbers written out in the code, but this list's length is known only at
        // run time, so it is encoded by hand.
        MemoryBinaryDataHandler list;
        for(UInt32 id : children)
            list.putValue(id);
        osb = OsbFile{{node, visit}, {0}, {{list.getData(), u32s({0})}}};
        for(UInt32 i = 0; i < links; ++i)
        {
            const UInt32 id   = 2 + 2 * i;
            const bool   last = i + 1 == links;
            osb.containers.push_back(0);
            // Two values in the order of the type's fields: no children, then the visit as core,
            // or null for the last node.
            osb.data.push_back({u32s({0}), u32s({last ? 0 : id + 1})});
            osg += "Node @" + std::to_string(id) + " {\n" + (last ? "" : "  core = @" + std::to_string(id + 1) + "\n") +
                   "}\n";
            // The last node has nothing to visit. A further VisitSubTree would point to an id past
            // the end, and the file would be refused for that instead of its depth.
            if(last)
                break;
            osb.containers.push_back(1);
            osb.data.push_back({u32s({id + 2})});
            osg +=
                "VisitSubTree @" + std::to_string(id + 1) + " {\n  subTreeRoot = @" + std::to_string(id + 2) + "\n}\n";
        }
    };
    // The root, the nodes and the visits between them add up to 2 * links. If the limit were 10, 5
    // links would give 10 levels and pass, and 6 links would give 12 and fail. For an odd limit of
    // 11 it would be 10 and 12.
    visits(NativeSceneBuilder::MaxNesting / 2, osb, osg);
    for(const std::string& path : {writeOsb("visits.osb", osb.bytes()), writeOsg("visits.osg", osg)})
        EXPECT_NE(NodeRecPtr(SceneFileHandler::the()->read(path.c_str())), nullptr) << path;
    visits(NativeSceneBuilder::MaxNesting / 2 + 1, osb, osg);
    expectRejected(writeOsb("visits.osb", osb.bytes()), "binary visits", "nested in or visiting each other");
    expectRejected(writeOsg("visits.osg", osg), "text visits", "nested in or visiting each other");
}

// What the readers refuse for its nesting, the writers do not write: a chain as deep as
// the readers take comes back, one level more is refused with the reason and the older
// file of the name stays.
TEST_F(NativeRobustness, TheWritersRefuseScenesNestedDeeperThanTheReadersTake)
{
    NodeRecPtr root = Node::create();
    Node*      last = root;
    // Starts at 1 because the root is already the first level, so the loop adds MaxNesting - 1
    // nodes.
    for(UInt32 depth = 1; depth < NativeNesting::MaxNesting; ++depth)
    {
        NodeRecPtr child = Node::create();
        last->addChild(child);
        // `last` is a plain pointer, which is enough because the parent holds the child once it is
        // added. The child therefore has to be attached before its NodeRecPtr goes out of scope.
        last = child;
    }
    for(const char* name : {"deepest.osb", "deepest.osg"})
    {
        const std::string path = file(name);
        ASSERT_TRUE(SceneFileHandler::the()->write(root, path.c_str())) << name;
        NodeRecPtr copy = SceneFileHandler::the()->read(path.c_str());
        ASSERT_NE(copy, nullptr) << name;
        UInt32 depth = 1;
        for(Node* n = copy; n->getNChildren() == 1; n = n->getChild(0))
            ++depth;
        EXPECT_EQ(depth, NativeNesting::MaxNesting) << name;
    }

    // One node below the deepest one takes the same scene over the limit. The files written above
    // stay in place as the older versions that a refused write must not touch.
    last->addChild(NodeRecPtr(Node::create()));
    for(const char* name : {"deepest.osb", "deepest.osg"})
    {
        const std::string             path   = file(name);
        const std::vector<UInt8>      before = OSGTest::readBytes(path);
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        EXPECT_FALSE(SceneFileHandler::the()->write(root, path.c_str())) << name;
        // name + 8 skips "deepest." and leaves the bare ending, so the text starts with "osb
        // writer" or "osg writer". The chain is reported by its first container, the root @1.
        EXPECT_TRUE(log.warned(std::string(name + 8) + " writer: cannot write '" + path +
                               "': the Node @1 starts a chain of more than " +
                               std::to_string(NativeNesting::MaxNesting) +
                               " containers nested in or visiting each other; such a file would not be read back"))
            << ::testing::PrintToString(log.pieces());
        EXPECT_EQ(OSGTest::readBytes(path), before) << name;
    }
    // Visits count as levels as well.
    NodeRecPtr visits = OSGFuzz::visitChainScene(NativeNesting::MaxNesting);
    for(const char* name : {"visits.osb", "visits.osg"})
    {
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        EXPECT_FALSE(SceneFileHandler::the()->write(visits, file(name).c_str())) << name;
        EXPECT_TRUE(log.warned("nested in or visiting each other; such a file would not be read back")) << name;
    }
    // The four are the good and the deepest file in each format. A visits file, or a temporary
    // file left by a refused write, would raise the number.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(_folder.path()), std::filesystem::directory_iterator()),
              4);
}

// A file of another kind is told by its first bytes: a large file of zeros named as a
// scene file is refused without being read whole (the bytes this process reads show it).
TEST_F(NativeRobustness, AFileOfAnotherKindIsRefusedByItsFirstBytes)
{
    const struct
    {
        const char* name;
        const char* message;
    } cases[]         = {{"zeros.osb", "(wrong magic)"}, {"zeros.osg", "(wrong first line)"}};
    const UInt64 size = UInt64(256) << 20;
    for(const auto& c : cases)
    {
        const std::string path = file(c.name);
        // truncate changes only a file that exists, so an empty one is made first. Growing it
        // leaves a gap that reads as zeros.
        OSGTest::writeText(path, "");
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0); // sparse: no disk taken
        // Taken after the file is made, so that only the read attempt and the small reads of the
        // counter itself fall in between.
        const UInt64 before = bytesReadSoFar();
        expectRejected(path, c.name, c.message);
        // The allowance is 1 MiB against a file of 256 MiB. It leaves room for buffered reads and
        // the counter file, but reading the scene file whole would far exceed it.
        EXPECT_LT(bytesReadSoFar() - before, UInt64(1) << 20) << c.name;
    }
}

TEST_F(NativeRobustness, EveryByteFlipIsSurvived)
{
    // Not every flip breaks the file (a flipped value is still a value), but none may
    // crash, and a rejected file leaves nothing behind.
    for(const char* name : {"good.osb", "good.osg"})
    {
        std::vector<UInt8> bytes  = OSGTest::readBytes(file(name));
        std::string        target = file(std::string("flip") + (name + 4));
        for(SizeT i = 0; i < bytes.size(); ++i)
        {
            // A fresh copy for each position, so exactly one byte is wrong at a time.
            std::vector<UInt8> flipped = bytes;
            // XOR with a value other than zero changes any byte. This one also flips the top bit,
            // so a text character leaves the ASCII range: 'N', 0x4E, becomes 0xEB.
            flipped[i] ^= 0xA5;
            OSGTest::writeBytes(target, flipped);
            // Unlike in expectRejected, the read may succeed here. The inner block releases such a
            // scene before the count is compared, so the number must return to this one in both
            // outcomes.
            UInt32 before = OSGTest::liveContainers();
            {
                OSGTest::SceneGraphLogCapture log(LOG_WARNING);
                NodeRecPtr                    node = SceneFileHandler::the()->read(target.c_str());
                // A file that still reads is accepted as it is. Only a null result needs a
                // warning, whose wording is left open because it depends on the byte hit.
                if(node == nullptr)
                {
                    EXPECT_FALSE(log.pieces().empty()) << name << " byte " << i;
                }
            }
            EXPECT_EQ(OSGTest::liveContainers(), before) << name << " byte " << i;
        }
    }
}

} // namespace
