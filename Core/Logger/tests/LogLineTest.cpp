/*
 * Checks the text of finished log lines: header fields, level names, the file name cut from the
 * source path and the added line break. The tests log into a capture sink and compare what
 * arrives. The "[]" tag they expect holds only while nothing in the process has set a module name.
 */
#include "LogCapture.h"
#include "Logger.h"

#include <gtest/gtest.h>

#include <iostream>
#include <regex>
#include <sstream>

namespace {

TEST(LogLine, HostLineFormat)
{
    VyrTest::LogCapture capture;
    // The statement stands one line further down, where its own __LINE__ is taken.
    const unsigned line = __LINE__ + 1;
    VLOG_INFO << "hello " << 42;
    ASSERT_EQ(capture.lines().size(), 1u);
    const std::regex expected("INFO [0-2][0-9]:[0-5][0-9]:[0-6][0-9] LogLineTest\\.cpp\\(" + std::to_string(line)
                              + "\\) \\[\\] hello 42\n");
    EXPECT_TRUE(std::regex_match(capture.lines()[0], expected)) << capture.lines()[0];
}

TEST(LogLine, LevelNames)
{
    VyrTest::LogCapture capture;
    // 9 lies outside the named levels and has to come out as OTHER.
    for (unsigned level : {0u, 1u, 2u, 3u, 4u, 5u, 9u})
        VLOG(level) << "x";
    const std::vector<std::string> lines = capture.lines();
    const char* expected[] = {"TRACE ", "DEBUG ", "INFO ", "WARN ", "ERROR ", "FATAL ", "OTHER "};
    ASSERT_EQ(lines.size(), 7u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << lines[i];
}

TEST(LogLine, FileNameBehindLastSeparator)
{
    struct Case
    {
        const char* path;
        const char* name;
    };
    // A slash takes precedence over a backslash: the mixed path is cut behind its slash and keeps
    // "y\mixed.cpp", while the path with backslashes alone is cut at the last of them.
    const Case cases[] = {
        {"plain.cpp", "plain.cpp"},
        {"/src/a/b.cpp", "b.cpp"},
        {"C:\\src\\c.cpp", "c.cpp"},
        {"C:\\x/y\\mixed.cpp", "y\\mixed.cpp"},
    };
    VyrTest::LogCapture capture;
    for (const Case& c : cases) {
        capture.clear();
        {
            // Built directly to pass an invented path. A bare message adds neither tag nor line
            // break, and the end of this block delivers it before the capture is read.
            Logger::PrivateUtil::Message message(c.path, 7, Logger::LevelWarn, Logger::PrivateUtil::getLogger(nullptr));
            message.stream() << "text\n";
        }
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].find(std::string(" ") + c.name + "(7) text"), std::string::npos)
            << capture.lines()[0];
    }
}

// The statement ends every line with a line break of its own, also after a text that brings one
// (which then leaves a blank line), on standard error as in every other sink.
TEST(LogLine, TheStatementAlwaysAddsTheLineEnd)
{
    struct Case
    {
        const char* text;
        const char* tail;
    };
    const Case cases[] = {
        {"Error: bad\n", "[] Error: bad\n\n"},
        {"no break", "[] no break\n"},
        {"two\nlines\n", "[] two\nlines\n\n"},
        {"two\nlines", "[] two\nlines\n"},
        {"", "[] \n"},
        {"\n", "[] \n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VyrTest::LogCapture capture;
        std::ostringstream standardError;
        std::streambuf* previous = std::cerr.rdbuf(standardError.rdbuf());
        VLOG_ERROR << c.text;
        // Restored before the assertions, since a failing ASSERT returns at once and would leave
        // std::cerr writing to a destroyed buffer.
        std::cerr.rdbuf(previous);

        const std::string tail = c.tail;
        ASSERT_EQ(capture.lines().size(), 1u);
        const std::string line = capture.lines()[0];
        ASSERT_GE(line.size(), tail.size());
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
        EXPECT_EQ(standardError.str(), line);
    }
}

TEST(LogLine, FatalDoesNotStopTheProgram)
{
    VyrTest::LogCapture capture;
    VLOG_FATAL << "still here";
    EXPECT_TRUE(capture.contains("FATAL"));
}

} // namespace
