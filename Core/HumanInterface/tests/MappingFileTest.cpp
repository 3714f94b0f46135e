#include "InputTestSupport.h"
#include "HIInputMapper.h"
#include "LogCapture.h"
#include "TempDir.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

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

class MappingFileTest : public ::testing::Test
{
protected:
    MappingFileTest()
        : viewer("OSGViewerWindow")
        , mapper(nullptr, nullptr, &viewer,
                 {{0, "toggle wireframe", 0, &viewer}, {1, "toggle statistics", 0, &viewer}, {2, "rotate", 1, &viewer}})
    {
    }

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

    const std::string expected = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="N">
<map class_id="0" tracking_level="0" version="0">
	<tempList class_id="1" tracking_level="0" version="0">
		<count>3</count>
		<item_version>0</item_version>
		<item class_id="2" tracking_level="0" version="0">
			<m_actionHandler>OSGViewerWindow</m_actionHandler>
			<m_actionName>a&lt;b &amp; &quot;c&quot;</m_actionName>
			<m_input1 class_id="3" tracking_level="0" version="1">
				<m_type>6</m_type>
				<m_modifier>67108864</m_modifier>
				<m_key>87</m_key>
				<m_mouseButtons>0</m_mouseButtons>
			</m_input1>
			<m_input2>
				<m_type>1</m_type>
				<m_modifier>0</m_modifier>
				<m_key>0</m_key>
				<m_mouseButtons>2</m_mouseButtons>
			</m_input2>
		</item>
		<item>
			<m_actionHandler>OSGViewerWindow</m_actionHandler>
			<m_actionName>toggle statistics</m_actionName>
			<m_input1>
				<m_type>4</m_type>
				<m_modifier>167772160</m_modifier>
				<m_key>0</m_key>
				<m_mouseButtons>0</m_mouseButtons>
			</m_input1>
			<m_input2>
				<m_type>0</m_type>
				<m_modifier>0</m_modifier>
				<m_key>0</m_key>
				<m_mouseButtons>0</m_mouseButtons>
			</m_input2>
		</item>
		<item>
			<m_actionHandler>OSGViewerWindow</m_actionHandler>
			<m_actionName>rotate</m_actionName>
			<m_input1>
				<m_type>3</m_type>
				<m_modifier>0</m_modifier>
				<m_key>0</m_key>
				<m_mouseButtons>1</m_mouseButtons>
			</m_input1>
			<m_input2>
				<m_type>13</m_type>
				<m_modifier>0</m_modifier>
				<m_key>0</m_key>
				<m_mouseButtons>0</m_mouseButtons>
			</m_input2>
		</item>
	</tempList>
</map>
</boost_serialization>

)";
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
    InputMapper reader(nullptr, nullptr, &sameName,
                       {{0, "toggle wireframe", 0, &sameName}, {1, "toggle statistics", 0, &sameName},
                        {2, "rotate", 1, &sameName}});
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

// A file as the previous class version wrote it, with the archive version of an older Boost.
const char* const versionZeroFile = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="10">
<map class_id="0" tracking_level="0" version="0">
	<tempList class_id="1" tracking_level="0" version="0">
		<count>3</count>
		<item_version>0</item_version>
		<item class_id="2" tracking_level="0" version="0">
			<m_actionHandler>OSGViewerWindow</m_actionHandler>
			<m_actionName>toggle wireframe</m_actionName>
			<m_input1 class_id="3" tracking_level="0" version="0">
				<m_type>6</m_type>
				<m_modifier>67108864</m_modifier>
				<param>87</param>
			</m_input1>
			<m_input2>
				<m_type>1</m_type>
				<m_modifier>0</m_modifier>
				<param>2</param>
			</m_input2>
		</item>
		<item>
			<m_actionHandler>OSGViewerWindow</m_actionHandler>
			<m_actionName>toggle statistics</m_actionName>
			<m_input1>
				<m_type>4</m_type>
				<m_modifier>167772160</m_modifier>
				<param>0</param>
			</m_input1>
			<m_input2>
				<m_type>0</m_type>
				<m_modifier>0</m_modifier>
				<param>0</param>
			</m_input2>
		</item>
		<item>
			<m_actionHandler>OSGViewerWindow</m_actionHandler>
			<m_actionName>rotate</m_actionName>
			<m_input1>
				<m_type>3</m_type>
				<m_modifier>0</m_modifier>
				<param>1</param>
			</m_input1>
			<m_input2>
				<m_type>13</m_type>
				<m_modifier>0</m_modifier>
				<param>0</param>
			</m_input2>
		</item>
	</tempList>
</map>
</boost_serialization>
)";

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

TEST_F(MappingFileTest, OnlyEntriesOfTheSameHandlerAndActionApply)
{
    setBindings();
    const auto before = bindings();
    std::string file = versionZeroFile;
    // The first entry now belongs to another handler; the last one is given twice.
    file.replace(file.find("OSGViewerWindow"), 15, "OtherHandler");
    const std::string last = "<m_actionName>rotate</m_actionName>\n\t\t\t<m_input1>\n\t\t\t\t<m_type>3</m_type>";
    const std::string renamed = "<m_actionName>rotate</m_actionName>\n\t\t\t<m_input1>\n\t\t\t\t<m_type>7</m_type>";
    file.replace(file.find(last), last.size(), renamed);
    file.replace(file.find("<count>3</count>"), 16, "<count>4</count>");
    const std::string itemOfStatistics = "\t\t<item>\n\t\t\t<m_actionHandler>OSGViewerWindow</m_actionHandler>\n"
                                         "\t\t\t<m_actionName>toggle statistics</m_actionName>";
    const std::size_t start = file.find(itemOfStatistics);
    const std::size_t end = file.find("</item>", start) + 8;
    std::string statistics = file.substr(start, end - start);
    statistics.replace(statistics.find("<m_type>4</m_type>"), 18, "<m_type>5</m_type>");
    file.insert(file.find("\t</tempList>"), statistics);

    mapper.loadBindings(dir.write("mixed.xml", file));
    const auto after = bindings();
    EXPECT_EQ(after[0], before[0]); // other handler: unchanged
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

    const struct
    {
        const char* what;
        std::string path;
        const char* message;
    } cases[] = {
        {"missing file", (dir.path() / "missing.xml").string(), "does not exist."},
        {"not XML", dir.write("text.xml", "just some text\n"), "XML exception for '"},
        {"foreign signature", dir.write("foreign.xml", foreign), "XML exception for '"},
        {"empty file", dir.write("empty.xml", ""), "XML exception for '"},
        {"truncated inside the list", dir.write("cut.xml", good.substr(0, good.size() / 2)), "Failed loading '"},
        {"malformed number", dir.write("number.xml", badNumber), "Failed loading '"},
        {"missing element", dir.write("noparam.xml", missing), "Failed loading '"},
        {"a folder", dir.path().string(), "XML exception for '"},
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

TEST_F(MappingFileTest, UnwritableFilesAreLogged)
{
    setBindings();
    const std::string blocker = dir.write("blocker", "a file where a folder should be");
    const struct
    {
        const char* what;
        std::string path;
        const char* message;
    } cases[] = {
        {"empty path", "", "WARN"},
        {"folder cannot be created", blocker + "/sub/binding.xml", "Cannot create directory \""},
        {"path is a folder", dir.path().string(), "Cannot open file "},
        {"disk full", "/dev/full", "Failed saving '/dev/full'"},
    };
    for (const auto& c : cases) {
        log.clear();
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
