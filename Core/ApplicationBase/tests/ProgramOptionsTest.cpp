/*
 * Reads options from a command line, a response file and a config file into one map, and writes
 * the map back as a config file. The fixture supplies the option descriptions, a folder of its
 * own, a log capture and helpers that turn words into argv. Most checks compare the outcome, the
 * values in the map and the logged lines. The map keeps the first explicit value of an option, so
 * a test that reads more than once has to clear it or use a fresh one. The later tests cover files
 * that cannot be read or replaced, and what then becomes of the user's own file.
 */
#include "ProgramOptions.h"
#include "FileSizeLimit.h"
#include "HostileFiles.h"
#include "LogCapture.h"
#include "PluginRegistry.h"
#include "RefusedFiles.h"
#include "RegularFile.h"
#include "TempDir.h"
#include "UnreadableFile.h"
#include "UnreplaceableFiles.h"

#include <boost/program_options/parsers.hpp>
#include <boost/program_options/value_semantic.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

namespace po = boost::program_options;

namespace {

// The viewer's own options plus a plug-in's group, as the application object assembles them.
class Options : public ::testing::Test
{
protected:
    Options()
        : description("Allowed options")
        , group("OSG viewer options")
    {
        description.add_options()("fullscreen", "enable fullscreen mode on startup")(
            "loadFile", po::value<std::string>(), "Load scene file")("title", po::value<std::string>(), "a text");
        // Only samples has a default, which lets the tests tell a default from a value that was
        // given. The other types are there for the formatting on write-back, and tags has a type
        // that cannot be written.
        group.add_options()("osg_viewer.samples", po::value<int>()->default_value(4), "samples")(
            "osg_viewer.scale", po::value<double>(), "scale")("osg_viewer.frames", po::value<unsigned>(), "frames")(
            "osg_viewer.stereo", po::value<bool>(), "stereo")("osg_viewer.tags", po::value<std::vector<std::string>>(),
                                                              "tags");
        // Adds the options that the tests use without declaring them here, such as --help,
        // --response-file and --debug.
        ProgramOptions::addStandardOptions(description, PluginRegistry());
        // Boost copies the group as it is at this moment, so options added to it later would be
        // missing from the description.
        description.add(group);
    }

    ProgramOptions::Outcome read(std::vector<std::string> args) { return readFrom(configFile(), args); }
    // Results go into the fixture's map and help stream, which are not emptied here. The words are
    // taken by value, because the argv pointers refer to the characters of this copy and need it
    // until the call returns.
    ProgramOptions::Outcome readFrom(const std::string& config, std::vector<std::string> args,
                                     Util::RefusedFiles* refused = nullptr)
    {
        // The parser skips argv[0], so a program name has to stand before the words, and before
        // any pointer is taken.
        args.insert(args.begin(), "Scenewright");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        return ProgramOptions::read(description, int(argv.size()), argv.data(), config, options, help, refused);
    }

    std::string configFile() const { return (dir.path() / "config.ini").string(); }
    void writeConfig(const std::string& content) const { dir.write("config.ini", content); }

    po::options_description description;
    po::options_description group;
    po::variables_map options;
    std::ostringstream help;
    VyrTest::TempDir dir;
    VyrTest::LogCapture log;
};

TEST_F(Options, HelpPrintsAllOptionsBeforeAnythingElseIsRead)
{
    // Neither this line nor the missing response file may be noticed: reading either would log an
    // error, and the last check finds none.
    writeConfig("this line is broken\n");
    for (const char* flag : {"--help", "-h"}) {
        // The stream and the map are shared by both rounds; the texts of the first would otherwise
        // satisfy the checks of the second.
        help.str("");
        options.clear();
        EXPECT_EQ(read({flag, "--response-file", "/nonexistent"}), ProgramOptions::Outcome::Help);
        for (const char* text : {"Allowed options", "--fullscreen", "--response-file", "--debug", "-h [ --help ]",
                                 "OSG viewer options", "--osg_viewer.samples"})
            EXPECT_NE(help.str().find(text), std::string::npos) << text;
    }
    EXPECT_FALSE(log.contains("ERROR"));
}

TEST_F(Options, HelpInConfigFileHasNoEffect)
{
    // The key is a known option, so the file parses, but only the command line may ask for the
    // help text.
    writeConfig("help=\n");
    EXPECT_EQ(read({}), ProgramOptions::Outcome::Continue);
    EXPECT_TRUE(help.str().empty());
}

TEST_F(Options, ErrorsInEachSourceEndWithError)
{
    struct Case
    {
        // When the case has a response text, the last word is a placeholder that the loop replaces
        // by the path of the file written.
        std::vector<std::string> args;
        std::string config;
        std::string response;
        // The beginning of the message tells which source failed, so a right outcome caused by the
        // wrong source is still noticed.
        const char* logged;
    };
    // Covers an unknown option, a value of the wrong type, a missing value and a bare word. The
    // bare word gets a hint naming --loadFile, both on the command line and in a response file.
    const Case cases[] = {
        {{"--bogus"}, "", "", "Error: "},
        {{"--osg_viewer.samples", "many"}, "", "", "Error: "},
        {{"--loadFile"}, "", "", "Error: "},
        {{"--response-file", "@"}, "", "--bogus\n", "Error in response file: "},
        {{"model.ply"},
         "",
         "",
         "Error: unrecognised option 'model.ply' (a file to open is given as --loadFile model.ply)"},
        {{"--fullscreen", "model.ply", "--title", "x"}, "", "", "Error: unrecognised option 'model.ply'"},
        {{"--response-file", "@"},
         "",
         "--fullscreen scene.osb\n",
         "Error in response file: unrecognised option 'scene.osb' (a file to open is given as --loadFile scene.osb)"},
        {{}, "no equals sign here\n", "", "Error in config file: "},
        {{}, "osg_viewer.samples=many\n", "", "Error in config file: "},
    };
    for (const Case& c : cases) {
        options.clear();
        // Several cases expect the same "Error: ", so a line left from the case before would hide
        // a missing message.
        log.clear();
        writeConfig(c.config);
        std::vector<std::string> args = c.args;
        // The path is known only once the file is written, so the "@" at the end of the words is
        // exchanged here.
        if (!c.response.empty())
            args.back() = dir.write("response.txt", c.response);
        EXPECT_EQ(read(args), ProgramOptions::Outcome::Error) << c.logged;
        const std::string line = log.find(c.logged);
        EXPECT_NE(line.find("ERROR"), std::string::npos) << c.logged;
        // The logged message ends with an empty line, hence two newlines.
        EXPECT_EQ(line.substr(line.size() - 2), "\n\n") << line;
    }
}

TEST_F(Options, ResponseFileActsLikeCommandLine)
{
    // Words may be parted by carriage returns, tabs, several spaces and empty lines; none of them
    // may end up in a value, as in "scene.osb\r".
    const std::string response = dir.write("response.txt", "--fullscreen\r\n\t--loadFile   scene.osb\n\n--title x\n");
    EXPECT_EQ(read({"--response-file", response}), ProgramOptions::Outcome::Continue);
    EXPECT_EQ(options.count("fullscreen"), 1u);
    EXPECT_EQ(options["loadFile"].as<std::string>(), "scene.osb");
    // The option that names the response file is not kept in the map, so a write-back cannot carry
    // it into the config file.
    EXPECT_EQ(options.count("response-file"), 0u);
}

TEST_F(Options, MissingFilesAreReportedAndSkipped)
{
    EXPECT_EQ(read({"--response-file", "/nonexistent/r.txt"}), ProgramOptions::Outcome::Continue);
    EXPECT_TRUE(log.contains("Could not open response-file /nonexistent/r.txt"));
    const std::string missing = log.find("could not open " + configFile() + " for reading\n");
    // A missing config file is reported as mere information, while a file that is there but
    // refused gets a warning, as the tests below show.
    EXPECT_EQ(missing.rfind("INFO ", 0), 0u) << missing;
    EXPECT_FALSE(log.contains("are not read"));
}

TEST_F(Options, FoldersInPlaceOfFilesAreReportedAndSkipped)
{
    // A folder opens as a stream but fails at the first read; start-up must go on.
    std::filesystem::create_directories(configFile());
    const std::string folder = (dir.path() / "responses").string();
    std::filesystem::create_directories(folder);
    // The title given after the response file shows that the remaining words still count when that
    // file is skipped.
    EXPECT_EQ(read({"--response-file", folder, "--title", "kept"}), ProgramOptions::Outcome::Continue);
    EXPECT_TRUE(log.contains("Could not open response-file " + folder));
    // The folder exists, so the message says that its options are not read, not that it could not
    // be opened.
    EXPECT_TRUE(log.contains("the options of " + configFile() + " are not read: "));
    EXPECT_FALSE(log.contains("could not open " + configFile()));
    EXPECT_EQ(options["title"].as<std::string>(), "kept");
}

// A named pipe would block the start for good, a link to the zero device would be read until
// memory runs out: neither file is read, and the start goes on with the other sources.
TEST_F(Options, FilesThatAreNoRegularFilesOrTooLargeAreReportedAndSkipped)
{
    for (const VyrTest::HostileFileCase& c : VyrTest::hostileFileCases()) {
        SCOPED_TRACE(c.what);
        VyrTest::TempDir files;
        const std::string config = files.file("config.ini");
        const std::string response = files.file("response.txt");
        // The size is one byte above the limit and matters for the case that is about size.
        ASSERT_TRUE(VyrTest::makeHostileFile(config, c.kind, Util::RegularFile::MaxSettingsBytes + 1));
        ASSERT_TRUE(VyrTest::makeHostileFile(response, c.kind, Util::RegularFile::MaxSettingsBytes + 1));
        // Without this the title of the round before would still be in the map, and the check for
        // "kept" would prove nothing.
        options.clear();
        log.clear();
        std::vector<std::string> args = {"Scenewright", "--response-file", response, "--title", "kept"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        EXPECT_EQ(ProgramOptions::read(description, int(argv.size()), argv.data(), config, options, help),
                  ProgramOptions::Outcome::Continue);
        EXPECT_EQ(options["title"].as<std::string>(), "kept");

        const std::string responseLine = log.find("Could not open response-file " + response);
        EXPECT_NE(responseLine.find("ERROR"), std::string::npos) << responseLine;
        EXPECT_NE(responseLine.find(c.message), std::string::npos) << responseLine;
        // A refused config file is a warning, a refused response file an error; both messages
        // carry the same reason.
        const std::string configLine = log.find("the options of " + config + " are not read: ");
        EXPECT_NE(configLine.find("WARN"), std::string::npos) << configLine;
        EXPECT_NE(configLine.find(c.message), std::string::npos) << configLine;
        // The file was there and refused: saying it could not be opened would be untrue.
        EXPECT_FALSE(log.contains("could not open " + config)) << ::testing::PrintToString(log.lines());
        // One byte too many: the two sizes are told apart.
        if (c.kind == VyrTest::HostileFileKind::OverSize) {
            // The limit is 16 * 1024 * 1024 = 16777216 bytes, and the file was made one byte
            // longer.
            EXPECT_NE(configLine.find("(16777217 bytes; files of its kind may have 16777216 bytes)"), std::string::npos)
                << configLine;
        }
    }
}

TEST_F(Options, FirstExplicitValueWins)
{
    // Each key meets a different rival: title is also on the command line and in the response
    // file, loadFile in the response file, samples only has its default of 4, and scale has none.
    writeConfig("title=from config\nloadFile=config.osb\nosg_viewer.samples=2\nosg_viewer.scale=1.5\n");
    const std::string response = dir.write("r.txt", "--loadFile response.osb --title response");
    // The command line comes before the response file and that before the config file, wherever
    // --response-file stands among the words.
    EXPECT_EQ(read({"--title", "command", "--response-file", response}), ProgramOptions::Outcome::Continue);
    EXPECT_EQ(options["title"].as<std::string>(), "command");
    EXPECT_EQ(options["loadFile"].as<std::string>(), "response.osb");
    // A default gives way to any explicit value, so the 2 from the config file replaces the 4.
    EXPECT_EQ(options["osg_viewer.samples"].as<int>(), 2);
    EXPECT_FALSE(options["osg_viewer.samples"].defaulted());
    EXPECT_TRUE(log.contains("reading config file " + configFile() + "\n"));
}

TEST_F(Options, UnknownConfigKeysWarnAndVanishOnWriteBack)
{
    // A section header is put before the keys that follow it, so "scale" below "[osg_viewer]" is
    // read as "osg_viewer.scale".
    writeConfig("oldOption=1\n[osg_viewer]\nscale=2\n");
    EXPECT_EQ(read({}), ProgramOptions::Outcome::Continue);
    EXPECT_TRUE(log.contains("WARN"));
    EXPECT_TRUE(log.contains("Unknown option oldOption encountered in config file\n"));
    EXPECT_DOUBLE_EQ(options["osg_viewer.scale"].as<double>(), 2.0);
    ASSERT_TRUE(ProgramOptions::writeConfigFile(options, configFile()));
    // Samples is in the map too, but only with its default, and defaults are not written. The
    // unknown key never reached the map, so it is gone.
    EXPECT_EQ(VyrTest::readFile(configFile()), "osg_viewer.scale=2\n");
}

TEST_F(Options, DebugIsReadableButNeverWrittenBack)
{
    EXPECT_EQ(read({"--debug", "--fullscreen"}), ProgramOptions::Outcome::Continue);
    EXPECT_TRUE(options["debug"].as<bool>());
    // The value is true and yet marked as a default. Since the write-back leaves out defaults, the
    // switch does not come back at the next start.
    EXPECT_TRUE(options["debug"].defaulted());
    ASSERT_TRUE(ProgramOptions::writeConfigFile(options, configFile()));
    EXPECT_EQ(VyrTest::readFile(configFile()), "fullscreen=\n");
}

TEST_F(Options, WriteBackFormatsByTypeAndReadsBack)
{
    EXPECT_EQ(read({"--fullscreen", "--title", "a title", "--osg_viewer.samples", "8", "--osg_viewer.scale",
                    "0.1234567", "--osg_viewer.frames", "40", "--osg_viewer.stereo", "true"}),
              ProgramOptions::Outcome::Continue);
    ASSERT_TRUE(ProgramOptions::writeConfigFile(options, configFile()));
    // The lines are sorted by name, as the map is. A switch has an empty value, true becomes 1,
    // and a double keeps six significant digits, so 0.1234567 is written as 0.123457.
    EXPECT_EQ(VyrTest::readFile(configFile()), "fullscreen=\n"
                                               "osg_viewer.frames=40\n"
                                               "osg_viewer.samples=8\n"
                                               "osg_viewer.scale=0.123457\n"
                                               "osg_viewer.stereo=1\n"
                                               "title=a title\n");

    // The next start reads it all back.
    po::variables_map again;
    std::ostringstream unused;
    // argv needs pointers to writable characters, so the name is an array and not a string
    // literal.
    char name[] = "Scenewright";
    char* argv[] = {name};
    // Reads into a fresh map with the program name as the only word, so each value checked below
    // comes from the file or a default.
    ASSERT_EQ(ProgramOptions::read(description, 1, argv, configFile(), again, unused),
              ProgramOptions::Outcome::Continue);
    EXPECT_EQ(again.count("fullscreen"), 1u);
    EXPECT_EQ(again["title"].as<std::string>(), "a title");
    EXPECT_EQ(again["osg_viewer.samples"].as<int>(), 8);
    EXPECT_EQ(again["osg_viewer.frames"].as<unsigned>(), 40u);
    EXPECT_TRUE(again["osg_viewer.stereo"].as<bool>());
}

TEST_F(Options, ValuesThatWouldBreakTheFileAreRefused)
{
    // A newline in a value would start a new line without an equals sign, which is a parse error
    // at the next start. A "#" begins a comment, so "a#b" would come back as "a". A list of
    // strings has no written form here.
    EXPECT_EQ(read({"--title=two\nlines", "--loadFile", "a#b", "--osg_viewer.samples", "3", "--osg_viewer.tags", "x"}),
              ProgramOptions::Outcome::Continue);
    // Values that are refused are left out one by one; the write as a whole still succeeds.
    ASSERT_TRUE(ProgramOptions::writeConfigFile(options, configFile()));
    EXPECT_EQ(VyrTest::readFile(configFile()), "osg_viewer.samples=3\n");
    EXPECT_TRUE(log.contains("value of title not written to the config file"));
    EXPECT_TRUE(log.contains("value of loadFile not written to the config file"));
    EXPECT_TRUE(log.contains("unsupported configuration value type std::vector<"));

    po::variables_map again;
    std::ostringstream unused;
    char name[] = "Scenewright";
    char* argv[] = {name};
    // The proof that matters: the file without the refused values can be read at the next start.
    EXPECT_EQ(ProgramOptions::read(description, 1, argv, configFile(), again, unused),
              ProgramOptions::Outcome::Continue);
}

TEST_F(Options, UnwritableConfigFileIsReported)
{
    // The parent folder does not exist, and the write does not create it.
    EXPECT_FALSE(ProgramOptions::writeConfigFile(options, (dir.path() / "missing" / "config.ini").string()));
    EXPECT_TRUE(log.contains("ERROR"));
    EXPECT_TRUE(log.contains(" for writing\n"));
}

// A program killed or a disk running full while the file is written must not leave a cut file:
// every later start would end with "Error in config file".
TEST_F(Options, AFailedWriteKeepsThePreviousConfigFile)
{
    EXPECT_EQ(read({"--title", "first"}), ProgramOptions::Outcome::Continue);
    ASSERT_TRUE(ProgramOptions::writeConfigFile(options, configFile()));
    // Kept to compare the whole text after the failed write, not only the title.
    const std::string previous = VyrTest::readFile(configFile());

    options.clear();
    // The title alone has 4096 bytes, so the write below must run into the limit of 1024.
    EXPECT_EQ(read({"--title", std::string(4096, 'x'), "--osg_viewer.samples", "8"}),
              ProgramOptions::Outcome::Continue);
    {
        // The limit holds only in this block, so the checks that follow run without it.
        VyrTest::FileSizeLimit limit(1024);
        EXPECT_FALSE(ProgramOptions::writeConfigFile(options, configFile()));
    }
    EXPECT_EQ(VyrTest::readFile(configFile()), previous);
    const std::string failure = log.find("could not write " + configFile());
    EXPECT_NE(failure.find("ERROR"), std::string::npos) << failure;
    EXPECT_NE(failure.find("the previous file is kept"), std::string::npos) << failure;
    // The config file is the only entry, so the failed write left no half-written file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

// A named pipe in its place would block the end of the program, a device would be taken away.
TEST_F(Options, OnlyARegularConfigFileIsReplaced)
{
    EXPECT_EQ(read({"--title", "kept"}), ProgramOptions::Outcome::Continue);
    for (const VyrTest::UnreplaceableCase& c : VyrTest::unreplaceableCases()) {
        SCOPED_TRACE(c.what);
        VyrTest::TempDir files;
        std::string config;
        // Sets config to the path of the object it made, which the write below has to leave alone.
        const VyrTest::Made made = VyrTest::makeUnreplaceable(files, c, config, "config.ini");
        if (made == VyrTest::Made::Skipped)
            continue;
        ASSERT_EQ(made, VyrTest::Made::Yes);
        ASSERT_TRUE(files.holds(config));
        log.clear();
        EXPECT_FALSE(ProgramOptions::writeConfigFile(options, config));
        // The same message as for a missing folder; the reason for the refusal is logged as well.
        EXPECT_TRUE(log.contains("could not open " + config + " for writing\n"));
        EXPECT_TRUE(log.contains(c.message));
    }
}

// A "config.ini" refused at the start holds the user's options: the write at the end keeps it beside
// the written one, and the next start reads the written one. A missing file and one read without
// fault are written as before. (The program ends at a parse error without writing; the file is
// noted as refused all the same.)
TEST_F(Options, AConfigFileRefusedAtTheStartIsKeptBesideTheOneWrittenAtTheEnd)
{
    enum class Kind
    {
        Missing,
        Read,
        ParseError,
        OverSize,
        Unreadable
    };
    const struct
    {
        Kind kind;
        const char* what;
        // What the first read returns. Only the parse error stops the start; the other refused
        // files are skipped.
        ProgramOptions::Outcome outcome;
        // Whether the old file must survive under the name with ".refused" added.
        bool kept;
    } cases[] = {
        {Kind::Missing, "missing", ProgramOptions::Outcome::Continue, false},
        {Kind::Read, "read without fault", ProgramOptions::Outcome::Continue, false},
        {Kind::ParseError, "a line that is no option", ProgramOptions::Outcome::Error, true},
        {Kind::OverSize, "16 MiB and one byte", ProgramOptions::Outcome::Continue, true},
        {Kind::Unreadable, "unreadable", ProgramOptions::Outcome::Continue, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VyrTest::TempDir files;
        const std::string config = files.file("config.ini");
        const std::string kept = config + ".refused";
        // The first line is valid in both texts, so for the parse error it is the second line
        // alone that gets the file refused.
        const std::string mine = c.kind == Kind::ParseError ? "title=mine\nthis is no option line\n" : "title=mine\n";
        if (c.kind != Kind::Missing)
            files.write("config.ini", mine);
        // Growing the file leaves the text at its beginning and fills the rest with zero bytes, so
        // the user's line can still be found later.
        if (c.kind == Kind::OverSize)
            std::filesystem::resize_file(config, Util::RegularFile::MaxSettingsBytes + 1);
        std::unique_ptr<VyrTest::UnreadableFile> unreadable;
        if (c.kind == Kind::Unreadable) {
            unreadable = std::make_unique<VyrTest::UnreadableFile>(config);
            // Root may read a file whatever its mode; the case cannot be set up then and is left
            // out with a note.
            if (!unreadable->holds()) {
                std::cout << "[ SKIPPED  ] " << c.what << ": this system lets the test read a file of mode 000\n";
                continue;
            }
        }
        // Taken before the write, because afterwards this path belongs to the new file.
        const auto size = c.kind == Kind::Missing ? 0 : std::filesystem::file_size(config);

        options.clear();
        log.clear();
        // Carries the knowledge of a refused file from the read to the write; the same object has
        // to be passed to both.
        Util::RefusedFiles refused;
        EXPECT_EQ(readFrom(config, {"--title", "written"}, &refused), c.outcome);
        // Only a missing file could not be opened; the others were there and refused (or read).
        EXPECT_EQ(log.contains("could not open " + config + " for reading\n"), c.kind == Kind::Missing)
            << ::testing::PrintToString(log.lines());
        // The title from the command line is already in the map even when the config file had a
        // parse error, so "title=written" is written in each case.
        ASSERT_TRUE(ProgramOptions::writeConfigFile(options, config, &refused));
        const std::string warning = log.find("was refused when it was read");
        if (c.kept) {
            // The warning names both paths, so the user can find the file that was kept.
            EXPECT_EQ(warning.rfind("WARN ", 0), 0u) << warning;
            EXPECT_NE(warning.find("'" + config + "'"), std::string::npos) << warning;
            EXPECT_NE(warning.find("'" + kept + "'"), std::string::npos) << warning;
        } else {
            // A missing file or one read without fault must cause no such warning, or it would
            // appear at each normal end.
            EXPECT_EQ(warning, "");
        }
        EXPECT_EQ(std::filesystem::exists(kept), c.kept);
        // The written file and, where expected, the kept one are the only entries, so no temporary
        // file is left behind.
        EXPECT_EQ(
            std::distance(std::filesystem::directory_iterator(files.path()), std::filesystem::directory_iterator()),
            c.kept ? 2 : 1);

        // The next start reads the file written.
        options.clear();
        log.clear();
        Util::RefusedFiles again;
        // No title is given this time. If the old file were still in place, the title would be
        // "mine" or the file would be refused again.
        EXPECT_EQ(readFrom(config, {}, &again), ProgramOptions::Outcome::Continue);
        EXPECT_TRUE(log.contains("reading config file " + config + "\n")) << ::testing::PrintToString(log.lines());
        EXPECT_EQ(options["title"].as<std::string>(), "written");

        // The user's bytes, whole.
        unreadable.reset();
        if (c.kept) {
            // The kept file may still have the mode that made it unreadable, so access is granted
            // before its text is read.
            ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
            // The size shows that nothing was cut off, the comparison of the beginning that the
            // text is the user's own.
            EXPECT_EQ(std::filesystem::file_size(kept), size);
            EXPECT_EQ(VyrTest::readFile(kept).substr(0, mine.size()), mine);
        }
    }
}

} // namespace
