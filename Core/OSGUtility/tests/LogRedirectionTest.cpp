// The scene graph's log pieces reach the application log at the level their name gives.

#include "OSGULogRedirection.h"

#include "LogCapture.h"
#include "OSGLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text a captured line carries after "[tag] ", and its level name (the line's first word).
struct Logged
{
    std::string level;
    std::string text;
};

// Splits at the first "] ", so later brackets stay in the text. A line without a tag is returned
// whole as the text, and one without a space is whole as the level.
Logged parse(const std::string& line)
{
    const std::size_t tagEnd = line.find("] ");
    return {line.substr(0, line.find(' ')), tagEnd == std::string::npos ? line : line.substr(tagEnd + 2)};
}

TEST(LogRedirection, LevelsByTheNameAPieceStartsWith)
{
    struct Case
    {
        const char* piece;
        const char* level; // empty: dropped
        const char* text;
    };
    // Names and levels do not map one to one: the library's LOG and NOTICE arrive as INFO, while
    // its own INFO is dropped like the debug levels and unknown names. Each text kept gets the
    // prefix "OpenSG " and ends in one line break, added only where the piece has none.
    const Case cases[] = {
        {"WARNING: disk full\n", "WARN", "OpenSG WARNING: disk full\n"},
        {"WARNING: disk full", "WARN", "OpenSG WARNING: disk full\n"},
        {"FATAL: gone\n", "FATAL", "OpenSG FATAL: gone\n"},
        {"LOG: plain\n", "INFO", "OpenSG LOG: plain\n"},
        {"NOTICE: note\n", "INFO", "OpenSG NOTICE: note\n"},
        {"WARN", "WARN", "OpenSG WARN\n"}, // a prefix of a level name matches it
        {"two\nlines\n", "", ""},
        {"DEBUG_GV: x\n", "", ""},
        {"INFO: x\n", "", ""},
        {"DEBUG: x\n", "", ""},
        {"Something else\n", "", ""},
        {"WARNING: a\nb", "WARN", "OpenSG WARNING: a\nb\n"}, // the first break is not the last character
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so that the lines counted below come from this piece
        // alone.
        VyrTest::LogCapture capture;
        const std::string piece = c.piece;
        OSGU::openSGLogCallback(piece.data(), static_cast<OSG::Int32>(piece.size()), nullptr);
        const std::vector<std::string> lines = capture.lines();
        if (*c.level == '\0') {
            EXPECT_TRUE(lines.empty()) << c.piece;
            continue;
        }
        // Must hold before lines[0] is read.
        ASSERT_EQ(lines.size(), 1u) << c.piece;
        EXPECT_EQ(parse(lines[0]).level, c.level) << c.piece;
        EXPECT_EQ(parse(lines[0]).text, c.text) << c.piece;
    }
}

TEST(LogRedirection, AnEmptyPieceIsLoggedAtInfo)
{
    // An empty text is a prefix of every level name, which fits its being logged here and not
    // dropped as an unknown one.
    VyrTest::LogCapture capture;
    OSGU::openSGLogCallback("", 0, nullptr);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(parse(capture.lines()[0]).level, "INFO");
    EXPECT_EQ(parse(capture.lines()[0]).text, "OpenSG \n");
}

TEST(LogRedirection, InstalledRedirectionCarriesTheLibraryLog)
{
    // The library's log is one object for the whole process, so the redirection stays in force
    // until it is removed below.
    OSGU::installOpenSGLogRedirection();
    EXPECT_EQ(OSG::osgLog().getLogType(), OSG::LOG_BUFFER);
    EXPECT_TRUE(OSG::osgLog().getLogBuf().hasCallback());
    {
        // The inner block ends this capture before the redirection is removed, and the second
        // capture starts with no lines from it.
        VyrTest::LogCapture capture;
        SWARNING << "Redirected warning" << OSG::endLog;
        ASSERT_EQ(capture.count("OpenSG WARNING"), 1u);
        EXPECT_EQ(parse(capture.find("Redirected warning")).level, "WARN");
    }
    OSGU::removeOpenSGLogRedirection();
    // Removal has to undo both parts, the log type and the callback. After it, messages go to the
    // standard error stream and no longer reach the application log.
    EXPECT_EQ(OSG::osgLog().getLogType(), OSG::LOG_STDERR);
    EXPECT_FALSE(OSG::osgLog().getLogBuf().hasCallback());
    VyrTest::LogCapture capture;
    SWARNING << "Not redirected" << OSG::endLog;
    EXPECT_FALSE(capture.contains("Not redirected"));
}

} // namespace
