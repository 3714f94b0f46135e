// Runs the real viewer program (under the test's X server) and checks how it starts and ends.

#include "ChildProcess.h"
#include "TempDir.h"
#include "X11Window.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class Program : public ::testing::Test
{
protected:
    // A private data folder (for "config.ini") and temporary folder (for the log file).
    ChildProcess::Environment environment() const
    {
        return {{"XDG_DATA_HOME", (dir.path() / "data").string()}, {"TEMP", (dir.path() / "temp").string()}};
    }
    std::string configFile() const { return (dir.path() / "data" / "Quendel Qel" / "Scenewright" / "config.ini").string(); }
    std::unique_ptr<ChildProcess> run(const std::vector<std::string>& args) const
    {
        std::filesystem::create_directories(dir.path() / "temp");
        return std::make_unique<ChildProcess>(SCENEWRIGHT_PROGRAM, args, environment(), dir.str());
    }
    std::string logFile() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "temp"))
            if (entry.path().filename().string().rfind("#Vyr_", 0) == 0)
                return entry.path().string();
        return {};
    }

    VyrTest::TempDir dir;
};

TEST_F(Program, HelpPrintsOptionsAndExitsWithZero)
{
    dir.write("data/Quendel Qel/Scenewright/config.ini", "broken line\n");
    auto program = run({"--help"});
    ASSERT_EQ(program->wait(20000), 0) << program->standardError();
    const std::string out = program->standardOutput();
    for (const char* text : {"Allowed options", "--fullscreen", "--loadFile", "--response-file", "--debug", "--help"})
        EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    EXPECT_EQ(VyrTest::readFile(configFile()), "broken line\n");
}

TEST_F(Program, ParseErrorsExitWithOne)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string config;
        const char* logged;
    };
    const Case cases[] = {
        {{}, "fullscreen=\nthis is no option line\n", "Error in config file: "},
        {{"--bogus"}, "", "Error: "},
    };
    for (const Case& c : cases) {
        dir.write("data/Quendel Qel/Scenewright/config.ini", c.config);
        auto program = run(c.args);
        EXPECT_EQ(program->wait(20000), 1) << c.logged;
        EXPECT_NE(program->standardError().find(c.logged), std::string::npos) << program->standardError();
    }
}

TEST_F(Program, StartsWithStubkitAndShutsDownInOrder)
{
    auto program = run({"--fullscreen", "--loadFile", "scene.osb", "--response-file", "/nonexistent/response"});
    ASSERT_TRUE(closeWindowByTitle("Vyr - Velmora", 20000)) << program->standardError();
    ASSERT_EQ(program->wait(20000), 0) << program->standardError();

    const std::string err = program->standardError();
    EXPECT_NE(err.find("Loaded "), std::string::npos) << err;
    EXPECT_NE(err.find("Instantiate Stubkit (UNDEF +0)"), std::string::npos) << err;
    EXPECT_NE(err.find("Could not open response-file /nonexistent/response"), std::string::npos);

    const std::string log = VyrTest::readFile(logFile());
    EXPECT_NE(log.find("Plug-in instance Stubkit_Default"), std::string::npos) << log;
    EXPECT_NE(log.find("writing config file "), std::string::npos) << log;
    EXPECT_LT(log.find("writing config file "), log.find("Destroy Stubkit..."));

    // Explicit options are written back, the one-shot "loadFile" is not.
    EXPECT_EQ(VyrTest::readFile(configFile()), "fullscreen=\n");
}

} // namespace
