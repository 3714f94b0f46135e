/*
 * Builds the application object from lists of words and checks what its start leaves behind:
 * folder names, options in the kernel, the config file and the log file. A helper turns the words
 * into argc and argv and deletes the kernel at the end. Where lines logged during construction
 * matter, the log capture is created before the application. The log file tests read the file back
 * under the name that initLogFile returns. The last tests expect the constructor to end the
 * process, so they run it in a child process and check the exit code.
 */
#include "Application.h"
#include "KernelAPI.h"
#include "LogCapture.h"
#include "TempDir.h"

#include <boost/program_options/value_semantic.hpp>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace po = boost::program_options;

namespace {

po::options_description viewerOptions()
{
    po::options_description options("Allowed options");
    // One switch without a value and one option with a text value, so that the tests can pass both
    // kinds.
    options.add_options()("fullscreen", "enable fullscreen mode on startup")("loadFile", po::value<std::string>(),
                                                                             "Load scene file");
    return options;
}

// Builds an application object from words; its owner deletes the kernel.
struct TestApplication
{
    explicit TestApplication(std::vector<std::string> words, const std::string& name = "ApplicationTest")
        : args(std::move(words))
    {
        // Options start at argv[1], so a program name has to come first: {"--help"} becomes
        // {"test", "--help"}. The insert must stay before the loop, because it moves the strings
        // and would invalidate pointers taken earlier.
        args.insert(args.begin(), "test");
        for (std::string& a : args)
            argv.push_back(a.data());
        application = std::make_unique<Application>(int(argv.size()), argv.data(), name, viewerOptions(), false);
    }
    // The body runs before the members are destroyed, so the application can still be asked for
    // its kernel. The application object itself goes afterwards with its unique_ptr.
    ~TestApplication() { delete application->getKernel(); }

    // Owns the characters that argv points into, so it must not change once argv is filled.
    // Members are destroyed in reverse order, so the application goes before both vectors.
    std::vector<std::string> args;
    std::vector<char*> argv;
    std::unique_ptr<Application> application;
};

TEST(Application, FoldersNamesAndOptions)
{
    // Has to exist before the application, because the two folder warnings checked below are
    // logged while it is constructed.
    VyrTest::LogCapture log;
    TestApplication app({"--fullscreen"});
    const Application& a = *app.application;
    EXPECT_EQ(QCoreApplication::organizationName(), "Quendel Qel");
    EXPECT_EQ(QCoreApplication::applicationName(), "ApplicationTest");
    EXPECT_EQ(a.getApplicationDirectory(), QCoreApplication::applicationDirPath().toStdString());
    EXPECT_EQ(a.getPluginDirectory(), a.getApplicationDirectory() + "/../Plugins/");
    EXPECT_EQ(a.getMediaDirectory(), a.getApplicationDirectory() + "/../Media/");
    // Qt builds this path from the organization and application names checked above. value(0)
    // gives an empty string instead of failing if the list is empty.
    EXPECT_EQ(a.getApplicationDataDirectory(),
              QStandardPaths::standardLocations(QStandardPaths::DataLocation).value(0).toStdString());
    EXPECT_TRUE(std::filesystem::is_directory(a.getApplicationDataDirectory()));
    // The test program has no plug-in and media folders beside it.
    EXPECT_TRUE(log.contains("Default media path does not exist."));
    EXPECT_TRUE(log.contains("Default plugin path does not exist."));
    ASSERT_NE(a.getKernel(), nullptr);
    EXPECT_EQ(a.getKernel()->getApplicationDataDirectory(), a.getApplicationDataDirectory());
    EXPECT_EQ(a.getKernel()->getVariablesMap().count("fullscreen"), 1u);
}

TEST(Application, NoProgramFolderMeansNoPluginFolder)
{
    EXPECT_EQ(Application::applicationDirectoryFrom(""), ".");
    // Appending the suffix to an empty folder would give "/../Plugins/", a path from the file
    // system root, so empty input has to stay empty.
    EXPECT_EQ(Application::pluginDirectoryFrom(""), "");
    EXPECT_EQ(Application::pluginDirectoryFrom("/opt/vyr/bin"), "/opt/vyr/bin/../Plugins/");
}

TEST(Application, ConfigIsWrittenBackAndReadAtNextStart)
{
    {
        TestApplication first({"--loadFile", "scene.osb"}, "ConfigRoundTrip");
        // Removes a file left by an earlier run, so that the text compared below can only come
        // from this write.
        std::filesystem::remove(first.application->getConfigFilePath());
        first.application->writeConfigFile();
        EXPECT_EQ(VyrTest::readFile(first.application->getConfigFilePath()), "loadFile=scene.osb\n");
    }
    // Gets no words, so the value can only come from the config file. The application name must
    // match the first one, because it leads to the same file.
    TestApplication second({}, "ConfigRoundTrip");
    EXPECT_EQ(second.application->getKernel()->getVariablesMap()["loadFile"].as<std::string>(), "scene.osb");
}

TEST(Application, LogFileInTempFolder)
{
    TestApplication app({});
    const std::string name = app.application->initLogFile("Vyr");
    ASSERT_FALSE(name.empty());
    // rfind with position 0 tests for a prefix. TEMP must be set when this test runs, since a
    // std::string cannot be built from a null pointer.
    EXPECT_EQ(name.rfind(std::string(std::getenv("TEMP")) + "/#Vyr_", 0), 0u) << name;
    VLOG_INFO << "into the log file";
    EXPECT_NE(VyrTest::readFile(name).find("[] into the log file\n"), std::string::npos);

    // A new file replaces the old one, which gets no more lines.
    const std::string second = app.application->initLogFile("Other");
    VLOG_INFO << "into the second file";
    // The word "second" occurs only in the later message, so finding it here would mean that the
    // first file is still being written.
    EXPECT_EQ(VyrTest::readFile(name).find("second"), std::string::npos);
    EXPECT_NE(VyrTest::readFile(second).find("into the second file"), std::string::npos);
}

// Sets an environment variable for one scope.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const std::string& value)
        : m_name(name)
    {
        // Copied into a string before setenv runs, because the pointer from getenv may become
        // invalid when the variable changes.
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    // An empty optional means that the variable was not set before; it is then removed again, not
    // left with an empty value.
    ~ScopedVariable() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Lines logged before the log file exists (here the folder warnings of the start) are in it.
TEST(Application, LogFileBeginsWithTheStartUpLines)
{
    TestApplication app({});
    // Logged before initLogFile as well, so both lines have to be carried into the new file in the
    // order in which they were logged.
    VLOG_INFO << "after the start";
    const std::string content = VyrTest::readFile(app.application->initLogFile("Early"));
    const std::size_t early = content.find("Default media path does not exist.");
    ASSERT_NE(early, std::string::npos) << content;
    EXPECT_LT(early, content.find("after the start"));
}

TEST(Application, UnwritableLogFolderFallsBackToTheSystemTempFolder)
{
    VyrTest::TempDir dir;
    // No folder can be created below a plain file, not even by root, whom missing write permission
    // would not stop.
    const std::string notAFolder = dir.write("plain-file", "x");
    ScopedVariable temp("TEMP", notAFolder + "/logs");
    // Qt takes its temp folder from TMPDIR on Unix, so the fallback file lands inside the test's
    // own folder.
    ScopedVariable systemTemp("TMPDIR", (dir.path() / "system").string());
    std::filesystem::create_directories(dir.path() / "system");

    VyrTest::LogCapture log;
    TestApplication app({});
    const std::string name = app.application->initLogFile("Fallback");
    EXPECT_EQ(name.rfind((dir.path() / "system" / "#Fallback_").string(), 0), 0u) << name;
    const std::string warning = log.find("Cannot write the log file " + notAFolder + "/logs/#Fallback_");
    EXPECT_NE(warning.find("logging to " + name + " instead"), std::string::npos) << warning;
    // The reason is in the file that took its place.
    EXPECT_NE(VyrTest::readFile(name).find("Cannot write the log file"), std::string::npos);
}

using ApplicationDeathTest = ::testing::Test;

TEST_F(ApplicationDeathTest, HelpExitsWithZero)
{
    // The empty pattern matches whatever the child writes to stderr, so only the exit code counts
    // here.
    EXPECT_EXIT(TestApplication({"--help"}), ::testing::ExitedWithCode(0), "");
}

TEST_F(ApplicationDeathTest, ParseErrorsExitWithOne)
{
    EXPECT_EXIT(TestApplication({"--no-such-option"}), ::testing::ExitedWithCode(1), "Error: ");
}

TEST_F(ApplicationDeathTest, MalformedConfigExitsWithOne)
{
    // The whole block runs in the child process. The folder must be the data folder of an
    // application named BrokenConfig, or its config file would not be found. The ofstream is a
    // temporary, so the line is flushed and the file closed before the application reads it.
    EXPECT_EXIT(
        {
            const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/Quendel Qel/BrokenConfig";
            std::filesystem::create_directories(folder);
            std::ofstream(folder + "/config.ini") << "not an option line\n";
            TestApplication({}, "BrokenConfig");
        },
        ::testing::ExitedWithCode(1), "Error in config file: ");
}

} // namespace
