#include "FileSizeLimit.h"
#include "HIInputMapper.h"
#include "HostileFiles.h"
#include "InputTestSupport.h"
#include "LogCapture.h"
#include "RegularFile.h"
#include "TempDir.h"
#include "UnreplaceableFiles.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <vector>

namespace {

using HI::ActionDescription;
using HI::InputEvent;
using HI::InputMapper;

// The header Boost 1.74 writes; only the archive version attribute differs from older files.
std::string withoutArchiveVersion(const std::string& xml)
{
    return std::regex_replace(xml, std::regex("signature=\"serialization::archive\" version=\"[0-9]+\""),
                              "signature=\"serialization::archive\" version=\"N\"");
}

// One input of an entry of a bindings file.
struct FileInput
{
    int type;
    std::uint32_t modifier;
    int key;
    std::uint32_t mouseButtons;
};

// One entry of a bindings file; the names stand as the file holds them (XML-escaped).
struct FileEntry
{
    std::string handler;
    std::string action;
    FileInput primary;
    FileInput secondary;
};

// A bindings file as Boost's XML archive lays it out, with the given archive version in its header.
// Inputs of class version 1 hold the key and the mouse buttons; those of the previous class version 0
// held one "param": the key of a key input, the mouse buttons of any other.
std::string bindingsFile(const std::vector<FileEntry>& entries, int inputVersion, const std::string& archiveVersion)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
           "<!DOCTYPE boost_serialization>\n"
           "<boost_serialization signature=\"serialization::archive\" version=\""
        << archiveVersion << "\">\n"
        << "<map class_id=\"0\" tracking_level=\"0\" version=\"0\">\n"
           "\t<tempList class_id=\"1\" tracking_level=\"0\" version=\"0\">\n"
           "\t\t<count>"
        << entries.size() << "</count>\n"
        << "\t\t<item_version>0</item_version>\n";
    // Boost names the classes (and their versions) where each first appears.
    auto input = [&](const char* tag, const FileInput& in, bool firstOfItsClass) {
        out << "\t\t\t<" << tag;
        if (firstOfItsClass)
            out << " class_id=\"3\" tracking_level=\"0\" version=\"" << inputVersion << '"';
        out << ">\n\t\t\t\t<m_type>" << in.type << "</m_type>\n\t\t\t\t<m_modifier>" << in.modifier
            << "</m_modifier>\n";
        if (inputVersion == 0)
            out << "\t\t\t\t<param>" << (in.type == 6 ? in.key : static_cast<int>(in.mouseButtons)) << "</param>\n";
        else
            out << "\t\t\t\t<m_key>" << in.key << "</m_key>\n\t\t\t\t<m_mouseButtons>" << in.mouseButtons
                << "</m_mouseButtons>\n";
        out << "\t\t\t</" << tag << ">\n";
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out << (i == 0 ? "\t\t<item class_id=\"2\" tracking_level=\"0\" version=\"0\">\n" : "\t\t<item>\n")
            << "\t\t\t<m_actionHandler>" << entries[i].handler << "</m_actionHandler>\n"
            << "\t\t\t<m_actionName>" << entries[i].action << "</m_actionName>\n";
        input("m_input1", entries[i].primary, i == 0);
        input("m_input2", entries[i].secondary, false);
        out << "\t\t</item>\n";
    }
    out << "\t</tempList>\n</map>\n</boost_serialization>\n";
    return out.str();
}

// The bindings the fixture's setBindings() makes, as a file holds them: the numbers are what the
// files store (6 key, 1 double click, 4 wheel up, 3 drag, 13 touch; Ctrl 0x04000000, Shift|Alt
// 0x0A000000, key 87 'W', buttons 2 right and 1 left), so they stay written out here.
std::vector<FileEntry> fixtureEntries(const std::string& firstAction = "toggle wireframe")
{
    return {
        {"OSGViewerWindow", firstAction, {6, 67108864, 87, 0}, {1, 0, 0, 2}},
        {"OSGViewerWindow", "toggle statistics", {4, 167772160, 0, 0}, {0, 0, 0, 0}},
        {"OSGViewerWindow", "rotate", {3, 0, 0, 1}, {13, 0, 0, 0}},
    };
}

class MappingFileTest : public ::testing::Test
{
protected:
    MappingFileTest()
        : viewer("OSGViewerWindow")
        , mapper(nullptr, nullptr, &viewer,
                 {{0, "toggle wireframe", 0, &viewer}, {1, "toggle statistics", 0, &viewer}, {2, "rotate", 1, &viewer}})
    {}

    std::vector<std::pair<InputEvent, InputEvent>> bindings()
    {
        std::vector<std::pair<InputEvent, InputEvent>> result;
        for (const auto& action : mapper.getActions())
            result.emplace_back(action.primary, action.secondary);
        return result;
    }

    void setBindings()
    {
        auto it = mapper.getMapping().actions.begin();
        it->primary = binding(HI::Key, 0, Qt::Key_W, Qt::ControlModifier);
        (it++)->secondary = binding(HI::MouseDoubleClick, Qt::RightButton, 0, 0);
        (it++)->primary = binding(HI::MouseWheelUp, 0, 0, Qt::ShiftModifier | Qt::AltModifier);
        it->primary = binding(HI::MouseDrag, Qt::LeftButton, 0, 0);
        it->secondary = binding(HI::Touch, 0, 0, 0);
    }

    VyrTest::LogCapture log;
    VyrTest::TempDir dir;
    ActionRecorder viewer;
    InputMapper mapper;
};

TEST_F(MappingFileTest, WritesTheArchiveLayout)
{
    setBindings();
    mapper.getMapping().actions.front().name = "a<b & \"c\"";
    const std::string path = (dir.path() / "binding.xml").string();
    EXPECT_TRUE(mapper.saveBindings(path));

    // The writer ends the file with an empty line.
    const std::string expected = bindingsFile(fixtureEntries("a&lt;b &amp; &quot;c&quot;"), 1, "N") + "\n";
    EXPECT_EQ(withoutArchiveVersion(VyrTest::readFile(path)), expected);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(MappingFileTest, EmptyActionListWritesNoEntries)
{
    ActionRecorder nobody("Nobody");
    InputMapper empty(nullptr, nullptr, &nobody, {});
    const std::string path = (dir.path() / "empty.xml").string();
    empty.saveBindings(path);
    const std::string content = VyrTest::readFile(path);
    EXPECT_NE(content.find("<count>0</count>\n\t\t<item_version>0</item_version>\n\t</tempList>"), std::string::npos);
    EXPECT_EQ(content.find("<item>"), std::string::npos);
    EXPECT_EQ(content.find("class_id=\"2\""), std::string::npos);
}

TEST_F(MappingFileTest, RoundTripThroughAFolderThatDoesNotExistYet)
{
    setBindings();
    const std::string path = (dir.path() / "user" / "Scenescope_2" / "binding.xml").string();
    mapper.saveBindings(path);

    ActionRecorder sameName("OSGViewerWindow");
    InputMapper reader(
        nullptr, nullptr, &sameName,
        {{0, "toggle wireframe", 0, &sameName}, {1, "toggle statistics", 0, &sameName}, {2, "rotate", 1, &sameName}});
    EXPECT_TRUE(reader.loadBindings(path));
    auto expected = bindings();
    std::size_t i = 0;
    for (const auto& action : reader.getActions()) {
        EXPECT_EQ(action.primary, expected[i].first) << i;
        EXPECT_EQ(action.secondary, expected[i].second) << i;
        ++i;
    }
    EXPECT_TRUE(log.lines().empty());
}

// A file as the previous input class version wrote it, with the archive version of an older Boost.
const std::string versionZeroFile = bindingsFile(fixtureEntries(), 0, "10");

TEST_F(MappingFileTest, VersionZeroFilesLoadToTheSameBindings)
{
    setBindings();
    const auto expected = bindings();
    for (auto& action : mapper.getMapping().actions)
        action.primary = action.secondary = InputEvent();

    mapper.loadBindings(dir.write("old.xml", versionZeroFile));
    EXPECT_EQ(bindings(), expected);
    EXPECT_TRUE(log.lines().empty());
}

// Every element must bear the name the layout gives it, at its opening and its closing tag. The
// archive's own check of closing tags read past the expected name when the file's tag was longer,
// so those files must be refused without it (the sanitizer builds read them too). A fault is met
// where the file has it: up to the end of the list nothing applies, after it (the closing part of
// "map" and of the root) the entries stand, and the file is refused all the same.
TEST_F(MappingFileTest, MisnamedElementsAndClosingTagsAreRefused)
{
    auto replaced = [](std::string file, const std::string& what, const std::string& by) {
        const std::size_t at = file.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return file.replace(at, what.size(), by);
    };
    const std::string good = bindingsFile(fixtureEntries(), 1, "17");
    const std::string longName = "m_type_" + std::string(200, 'x');
    const struct
    {
        const char* what;
        std::string file;
        const char* message; // after "Failed loading '<path>': ", empty when it loads
        bool applied;
    } cases[] = {
        {"well-formed", good, "", true},
        {"misnamed element", replaced(good, "<m_key>87</m_key>", "<m_kez>87</m_kez>"),
         "it has the element 'm_kez' where 'm_key' belongs", false},
        {"misnamed outermost element", replaced(replaced(good, "<map ", "<mop "), "</map>", "</mop>"),
         "it has the element 'mop' where 'map' belongs", false},
        {"closing tag of another element", replaced(good, "<m_key>87</m_key>", "<m_key>87</m_type>"),
         "the element 'm_key' is closed by '</m_type>'", false},
        {"misnamed opening tag", replaced(good, "<m_key>87</m_key>", "<m_kez>87</m_key>"),
         "it has the element 'm_kez' where 'm_key' belongs", false},
        {"closing tag longer than the name", replaced(good, "<m_key>87</m_key>", "<m_key>87</m_key_and_more>"),
         "the element 'm_key' is closed by '</m_key_and_more>'", false},
        {"closing tag a prefix of the name", replaced(good, "<m_key>87</m_key>", "<m_key>87</m_ke>"),
         "the element 'm_key' is closed by '</m_ke>'", false},
        {"long name at both ends", replaced(good, "<m_type>6</m_type>", "<" + longName + ">6</" + longName + ">"),
         "it has the element 'm_type_xxx", false},
        {"misnamed closing tag of the list", replaced(good, "</tempList>", "</tempLis>"),
         "the element 'tempList' is closed by '</tempLis>'", false},
        {"misnamed closing tag of the mapping", replaced(good, "</map>", "</mop>"),
         "the element 'map' is closed by '</mop>'", true},
        {"closing tag without element", good + "</boost_serialization>\n", "closes no element", true},
    };
    setBindings();
    const auto fromFile = bindings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& action : mapper.getMapping().actions)
            action.primary = action.secondary = InputEvent();
        const auto cleared = bindings();
        log.clear();
        mapper.getMapping().refused = Util::RefusedFiles();
        const std::string path = dir.write("tags.xml", c.file);
        EXPECT_EQ(mapper.getMapping().loadFromFile(path), c.applied);
        EXPECT_EQ(bindings(), c.applied ? fromFile : cleared);
        EXPECT_EQ(mapper.getMapping().refused.contains(path), *c.message != '\0');
        if (*c.message == '\0') {
            EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
            continue;
        }
        const std::string line = log.find("Failed loading '" + path + "': ");
        EXPECT_NE(line.find("ERROR"), std::string::npos) << ::testing::PrintToString(log.lines());
        EXPECT_NE(line.find(c.message), std::string::npos) << line;
        EXPECT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    }
}

TEST_F(MappingFileTest, OnlyEntriesOfTheSameHandlerAndActionApply)
{
    setBindings();
    const auto before = bindings();
    // The first entry belongs to another handler, rotate's primary input is a click now, and the
    // statistics entry is given twice: the later one wins.
    std::vector<FileEntry> entries = fixtureEntries();
    entries[0].handler = "OtherHandler";
    entries[2].primary.type = 7;
    entries.push_back(entries[1]);
    entries[3].primary.type = 5;
    const std::string file = bindingsFile(entries, 0, "10");
    mapper.loadBindings(dir.write("mixed.xml", file));
    const auto after = bindings();
    EXPECT_EQ(after[0], before[0]);                       // other handler: unchanged
    EXPECT_EQ(after[1].first.m_type, HI::MouseWheelDown); // the later entry wins
    EXPECT_EQ(after[2].first.m_type, HI::MouseClick);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(MappingFileTest, BrokenFilesAreLoggedAndChangeNothing)
{
    const std::string good = versionZeroFile;
    std::string foreign = good;
    foreign.replace(foreign.find("serialization::archive"), 22, "someone::else");
    std::string badNumber = good;
    badNumber.replace(badNumber.find("<param>87</param>"), 17, "<param>x7</param>");
    std::string missing = good;
    missing.erase(missing.find("<param>87</param>"), 17);

    // What each message says after the file's name: what is wrong with the file itself, never
    // the text of an unrelated system error.
    const struct
    {
        const char* what;
        std::string path;
        const char* message;
        std::string reason;
    } cases[] = {
        {"missing file", (dir.path() / "missing.xml").string(), "does not exist.", ""},
        {"not XML", dir.write("text.xml", "just some text\n"), "XML exception for '",
         "it does not begin as an XML archive does"},
        {"foreign signature", dir.write("foreign.xml", foreign), "XML exception for '", "invalid signature"},
        {"empty file", dir.write("empty.xml", ""), "XML exception for '", "the file is empty"},
        {"truncated inside the list", dir.write("cut.xml", good.substr(0, good.size() / 2)), "Failed loading '",
         "the file ends before its bindings do"},
        {"malformed number", dir.write("number.xml", badNumber), "Failed loading '", "a value in it cannot be read"},
        {"missing element", dir.write("noparam.xml", missing), "Failed loading '",
         "it has the element 'm_input2' where 'param' belongs"},
        {"a folder", dir.path().string(), "XML exception for '",
         "'" + dir.path().string() + "' is a folder, not a regular file"},
    };
    setBindings();
    const auto before = bindings();
    for (const auto& c : cases) {
        log.clear();
        mapper.loadBindings(c.path);
        EXPECT_EQ(bindings(), before) << c.what;
        const std::string line = log.find(c.message);
        EXPECT_NE(line.find("ERROR"), std::string::npos) << c.what << ": " << ::testing::PrintToString(log.lines());
        EXPECT_NE(line.find(c.path), std::string::npos) << c.what;
        if (!c.reason.empty()) {
            const std::string said = c.message + c.path + "': " + c.reason + "\n";
            EXPECT_EQ(line.substr(std::min(line.find(c.message), line.size())), said) << c.what;
        }
    }
}

// A named pipe would block the loading for good, a link to the zero device would be read until
// memory runs out, and so would a file beyond the settings files' limit.
TEST_F(MappingFileTest, FilesThatAreNoRegularFilesOrTooLargeAreRefused)
{
    setBindings();
    const auto before = bindings();
    for (const VyrTest::HostileFileCase& c : VyrTest::hostileFileCases()) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir.path() / c.what).string();
        ASSERT_TRUE(VyrTest::makeHostileFile(path, c.kind, Util::RegularFile::MaxSettingsBytes + 1));
        log.clear();
        mapper.loadBindings(path);
        EXPECT_EQ(bindings(), before);
        const std::string line = log.find("XML exception for '" + path + "': ");
        EXPECT_NE(line.find("ERROR"), std::string::npos) << ::testing::PrintToString(log.lines());
        EXPECT_NE(line.find(c.message), std::string::npos) << line;
    }
}

// The list's count is checked against what the file can hold before any entry is made: a count
// of 2^64-1 would otherwise make entries until memory runs out.
TEST_F(MappingFileTest, ACountTheFileCannotHoldIsRefusedBeforeAnyEntryIsMade)
{
    setBindings();
    const auto before = bindings();
    for (const std::string count : {"18446744073709551615", "4294967296", "100000"}) {
        SCOPED_TRACE(count);
        std::string file = versionZeroFile;
        const std::string listed = "<count>3</count>";
        file.replace(file.find(listed), listed.size(), "<count>" + count + "</count>");
        const std::string path = dir.write("count.xml", file);
        log.clear();
        mapper.loadBindings(path);
        EXPECT_EQ(bindings(), before);
        const std::string line = log.find("Failed loading '" + path + "': ");
        EXPECT_NE(line.find("ERROR"), std::string::npos) << ::testing::PrintToString(log.lines());
        EXPECT_NE(line.find("it lists " + count + " entries, more than its " + std::to_string(file.size())
                            + " bytes can hold"),
                  std::string::npos)
            << line;
    }
}

TEST_F(MappingFileTest, FileCutAfterTheMappingStillApplies)
{
    // Everything up to the closing root element: the entries were read completely.
    std::string file = versionZeroFile;
    file.erase(file.find("</boost_serialization>"));
    mapper.loadBindings(dir.write("trailer.xml", file));
    EXPECT_EQ(mapper.getActions().front().primary.m_key, Qt::Key_W);
}

TEST_F(MappingFileTest, AWriteFailingPartWayKeepsTheOldFile)
{
    setBindings();
    const std::string path = (dir.path() / "binding.xml").string();
    mapper.saveBindings(path);
    const std::string old = VyrTest::readFile(path);
    ASSERT_GT(old.size(), 256u);

    mapper.getMapping().actions.front().primary = binding(HI::Key, 0, Qt::Key_Q, 0);
    {
        VyrTest::FileSizeLimit limit(128);
        EXPECT_TRUE(mapper.saveBindings(path));
    }
    EXPECT_EQ(VyrTest::readFile(path), old);
    const std::string failure = log.find("Failed saving '" + path + "'");
    EXPECT_EQ(failure.rfind("ERROR ", 0), 0u) << failure;
    EXPECT_NE(failure.find("the previous file is kept"), std::string::npos) << failure;
    // Nothing of the failed attempt is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    log.clear();
    mapper.saveBindings(path);
    EXPECT_NE(VyrTest::readFile(path), old);
    EXPECT_TRUE(log.lines().empty());
}

// Every name written to lies in the test's own folder: a fault that failed to refuse one replaces
// only the test's stand-in, never a device of the machine.
TEST_F(MappingFileTest, UnwritableFilesAreLogged)
{
    setBindings();
    const std::string blocker = dir.write("blocker", "a file where a folder should be");
    struct Case
    {
        std::string what;
        std::string path;
        std::string message;
    };
    std::vector<Case> cases = {
        {"empty path", "", "WARN"},
        {"folder cannot be created", blocker + "/sub/binding.xml", "Cannot create directory \""},
    };
    // Writing to a named pipe would wait for a reader for good; a device is never replaced.
    for (const VyrTest::UnreplaceableCase& c : VyrTest::unreplaceableCases()) {
        std::string path;
        const VyrTest::Made made = VyrTest::makeUnreplaceable(dir, c, path);
        ASSERT_NE(made, VyrTest::Made::Failed) << c.what;
        if (made == VyrTest::Made::Yes)
            cases.push_back({c.what, path, "Cannot open file " + path + " for writing: '" + path + "' " + c.message});
    }
    for (const auto& c : cases) {
        log.clear();
        ASSERT_TRUE(c.path.empty() || dir.holds(c.path)) << c.what;
        EXPECT_TRUE(mapper.saveBindings(c.path)) << c.what;
        EXPECT_TRUE(log.contains(c.message)) << c.what << ": " << ::testing::PrintToString(log.lines());
    }
    EXPECT_TRUE(log.lines().size() == 1);
    log.clear();
    mapper.saveBindings("");
    EXPECT_TRUE(log.contains("Empty file name."));
    EXPECT_EQ(VyrTest::readFile(blocker), "a file where a folder should be");
}

} // namespace
