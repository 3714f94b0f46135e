// The viewer settings file and the axis codes, without a display.

#include "ViewerSettingsFile.h"
#include "HostileFiles.h"
#include "LogCapture.h"
#include "RegularFile.h"
#include "TempDir.h"
#include "ViewerOptions.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Gives each test a temporary folder with a default and a user tree, both empty at first. The
// tests write settings files into them and read these back through location().
class SettingsFile : public ::testing::Test
{
protected:
    // The folders and the file name given here have to match the paths that user() and defaults()
    // write to, or the readers would find nothing.
    ConfigFileLocation location() const
    {
        return ConfigFileLocation((dir.path() / "default").string(), (dir.path() / "user").string(), "settings.txt",
                                  "Scenescope", "");
    }
    void user(const std::string& text) { dir.write("user/Scenescope/settings.txt", text); }
    void defaults(const std::string& text) { dir.write("default/Scenescope/settings.txt", text); }

    VyrTest::TempDir dir;
};

TEST_F(SettingsFile, WithoutFilesTheDefaultsStand)
{
    const ClusterSettings cluster = readClusterSettings(location());
    EXPECT_EQ(cluster.mode, 0);
    EXPECT_EQ(cluster.connectionType, "SockPipeline");
    EXPECT_EQ(cluster.servicePort, 8437u);
    EXPECT_TRUE(cluster.servers.empty());
    EXPECT_EQ(readStereoMode(location()), STEREO_NONE);
    EXPECT_FALSE(readIndirectRendering(location()));
}

TEST_F(SettingsFile, ClusterKeysAreReadLineByLine)
{
    // This port must not show up in the result: the user file below hides the default file as a
    // whole.
    defaults("CLUSTER_SERVICE_PORT 1234\n");
    // An indented key counts and a line behind '#' does not, so the port is 9000. Server lines add
    // up, and CLUSTER_MODE in the middle of one is a server name like the others. The last line
    // counts without a line end.
    user("CLUSTER_SERVERS a b\n"
         "  CLUSTER_SERVICE_PORT 9000\n"
         "# CLUSTER_SERVICE_PORT 9100\n"
         "CLUSTER_SERVERS c\n"
         "CLUSTER_SERVERS CLUSTER_MODE d\n"
         "CLUSTER_CONNECTION_TYPE\n"
         "CLUSTER_SERVICE_ADDRESS host\n"
         "CLUSTER_SERVICE_ADDRESS\n"
         "CLUSTER_MODE CLUSTER_MULTI_DISPLAY_WINDOW_CLIENT\n"
         "CLUSTER_MODE other\n"
         "CLUSTER_INTERFACE eth1");
    const ClusterSettings cluster = readClusterSettings(location());
    EXPECT_EQ(cluster.servers, (std::vector<std::string>{"a", "b", "c", "CLUSTER_MODE", "d"}));
    EXPECT_EQ(cluster.servicePort, 9000u);
    // A connection type without a value leaves the default standing, whereas an address without a
    // value clears the "host" set before it.
    EXPECT_EQ(cluster.connectionType, "SockPipeline");
    EXPECT_EQ(cluster.serviceAddress, "");
    // The unknown mode "other" does not undo the valid mode of the line before.
    EXPECT_EQ(cluster.mode, 1);
    EXPECT_EQ(cluster.connectionInterface, "eth1");
}

TEST_F(SettingsFile, AUserFileHidesTheDefaultFile)
{
    defaults("CLUSTER_SERVICE_PORT 1234\nSTEREO_QUAD_BUFFER\nINDIRECT_RENDERING\n");
    EXPECT_EQ(readClusterSettings(location()).servicePort, 1234u);
    EXPECT_EQ(readStereoMode(location()), STEREO_QUAD_BUFFER);
    // The default file's line does not switch indirect rendering on, although the port and the
    // stereo mode of the same file apply.
    EXPECT_FALSE(readIndirectRendering(location()));
    user("# nothing about clusters\n# INDIRECT_RENDERING\n");
    // The port falls back to the built-in 8437 and not to the default file's 1234: the two files
    // are not merged.
    EXPECT_EQ(readClusterSettings(location()).servicePort, 8437u);
    EXPECT_EQ(readStereoMode(location()), STEREO_NONE);
    // Here the word counts although it stands behind a '#', unlike the cluster keys.
    EXPECT_TRUE(readIndirectRendering(location()));
}

// A named pipe would block the viewer's construction for good, a link to the zero device would be
// read until memory runs out: such a user file is reported and the default file read instead.
TEST_F(SettingsFile, FilesThatAreNoRegularFilesOrTooLargeAreReportedAndSkipped)
{
    // Both values differ from the built-in 8437 and STEREO_NONE, so finding them below proves that
    // the default file was read.
    defaults("CLUSTER_SERVICE_PORT 1234\nSTEREO_QUAD_BUFFER\n");
    // The cases put their file in place without user(), so its folder has to exist first.
    std::filesystem::create_directories(dir.path() / "user" / "Scenescope");
    const std::string path = location().getUserPath();
    for (const VyrTest::HostileFileCase& c : VyrTest::hostileFileCases()) {
        SCOPED_TRACE(c.what);
        // Clears away what the case before left at this path; in the first round there is nothing
        // to remove, which is no error.
        std::filesystem::remove(path);
        // One byte above the limit is the smallest size that counts as too large.
        ASSERT_TRUE(VyrTest::makeHostileFile(path, c.kind, Util::RegularFile::MaxSettingsBytes + 1));
        VyrTest::LogCapture log;
        const ViewerSettings settings = readViewerSettings([this] { return location(); });
        EXPECT_EQ(settings.cluster.servicePort, 1234u);
        EXPECT_EQ(settings.stereoMode, STEREO_QUAD_BUFFER);
        EXPECT_FALSE(settings.indirectRendering);
        const std::string line = log.find("Viewer settings not read: '" + path + "'");
        EXPECT_NE(line.find("WARN"), std::string::npos) << line;
        EXPECT_NE(line.find(c.message), std::string::npos) << line;
    }
}

TEST_F(SettingsFile, APortThatIsNoNumberKeepsThePort)
{
    VyrTest::LogCapture log;
    // The good line comes first, so 9000 shows that the bad one keeps the port read so far instead
    // of returning to 8437.
    user("CLUSTER_SERVICE_PORT 9000\nCLUSTER_SERVICE_PORT eighty\n");
    EXPECT_EQ(readClusterSettings(location()).servicePort, 9000u);
    EXPECT_TRUE(log.contains("eighty"));
}

TEST_F(SettingsFile, TheFirstStereoLineDecides)
{
    struct Case
    {
        const char* text;
        int mode;
        bool logged;
    };
    // The line has to match exactly: a space before or after the word makes it unknown, which is
    // logged and gives 0. The third case shows that a valid line after an unknown one is not
    // looked at.
    for (const Case& c :
         {Case{"STEREO_SIDE_BY_SIDE_LR\n", 1, false}, Case{"# STEREO_QUAD_BUFFER\nSTEREO_SIDE_BY_SIDE_RL", 2, false},
          Case{"STEREO_QUAD_BUFFER \nSTEREO_SIDE_BY_SIDE_LR\n", 0, true}, Case{" STEREO_SIDE_BY_SIDE_LR\n", 0, true}}) {
        SCOPED_TRACE(c.text);
        VyrTest::LogCapture log;
        user(c.text);
        EXPECT_EQ(readStereoMode(location()), c.mode);
        EXPECT_EQ(log.contains("unknown."), c.logged);
    }
}

// The plug-in reads cluster, then stereo, then indirect rendering, each asking for the file anew: a
// locator that hands out a file of its own per call shows the order.
TEST_F(SettingsFile, TheThreeSettingsAreReadClusterStereoIndirect)
{
    // Port and stereo mode differ from file to file, so each result tells which call supplied it;
    // indirect rendering stands only in the third.
    const std::vector<std::string> files = {"CLUSTER_SERVICE_PORT 9001\nSTEREO_SIDE_BY_SIDE_LR\n",
                                            "CLUSTER_SERVICE_PORT 9002\nSTEREO_SIDE_BY_SIDE_RL\n",
                                            "CLUSTER_SERVICE_PORT 9003\nSTEREO_QUAD_BUFFER\nINDIRECT_RENDERING\n"};
    for (std::size_t i = 0; i < files.size(); ++i)
        dir.write("call" + std::to_string(i) + "/user/Scenescope/settings.txt", files[i]);
    std::size_t calls = 0;
    const ViewerSettings settings = readViewerSettings([&] {
        // The counter picks the folder, so the first call gets call0, the second call1 and the
        // third call2. A fourth would find no file, and the count below would catch it.
        const std::string folder = (dir.path() / ("call" + std::to_string(calls++))).string();
        return ConfigFileLocation(folder + "/default", folder + "/user", "settings.txt", "Scenescope", "");
    });
    EXPECT_EQ(calls, 3u);
    EXPECT_EQ(settings.cluster.servicePort, 9001u);
    EXPECT_EQ(settings.stereoMode, STEREO_SIDE_BY_SIDE_RL);
    EXPECT_TRUE(settings.indirectRendering);
}

TEST(AxisCodes, TextsCodesAndVectors)
{
    // A name, a bare letter in either case and a signed digit are accepted. Unknown text gives 1,
    // and so does " Y_POS", because the leading space is not trimmed.
    for (const auto& [text, code] : std::vector<std::pair<std::string, int>>{
             {"X_POS", 1}, {"y", 2}, {"Z", 3}, {"-1", -1}, {"Y_NEG", -2}, {"-z", -3}, {"up", 1}, {" Y_POS", 1}})
        EXPECT_EQ(stringToAxis(text), code) << text;
    EXPECT_EQ(axisToString(-3), "Z_NEG");
    EXPECT_EQ(axisToString(2), "Y_POS");
    // A code outside the three axes gives X_POS, the same axis that unknown text falls back to.
    EXPECT_EQ(axisToString(9), "X_POS");
    EXPECT_EQ(axisToVector(-2), OSG::Vec3f(0.f, -1.f, 0.f));
    EXPECT_EQ(axisToVector(3), OSG::Vec3f(0.f, 0.f, 1.f));
}

} // namespace
