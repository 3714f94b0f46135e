/*
 * Passes messages to the handler directly, through Qt's own logging calls, and in a child process
 * for the fatal case, then checks the logged line's level, prefix and ending. Captures must exist
 * before the message is sent.
 */
#include "QtMessageHandler.h"
#include "LogCapture.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

// The length check comes first, so that the subtraction cannot wrap around when the text is
// shorter than the tail.
bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(QtMessageHandler, LevelsPrefixesAndLineEnds)
{
    struct Case
    {
        QtMsgType type;
        const char* text;
        const char* level; // null: nothing is logged
        const char* tail;
    };
    const Case cases[] = {
        {QtWarningMsg, "x", "WARN", "[] QtWarningMsg: x\n"},
        {QtWarningMsg, "x\n", "WARN", "[] QtWarningMsg: x\n"},
        {QtCriticalMsg, "c", "ERROR", "[] QtCriticalMsg: c\n"},
        {QtCriticalMsg, "c\n", "ERROR", "[] QtCriticalMsg: c\n"},
        {QtInfoMsg, "i", "INFO", "[] QtUnknownMsg:i\n"},
        {QtInfoMsg, "i\n", "INFO", "[] QtUnknownMsg: i\n"},
        {QtWarningMsg, "two\nlines", "WARN", "[] QtWarningMsg: two\nlines\n"},
        {QtDebugMsg, "d", nullptr, nullptr},
        {QtWarningMsg, "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the line count covers one message only.
        VyrTest::LogCapture capture;
        qtMessageHandler(c.type, QMessageLogContext(), QString::fromUtf8(c.text));
        const std::vector<std::string> lines = capture.lines();
        if (!c.level) {
            EXPECT_TRUE(lines.empty()) << c.type << " " << c.text;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.text;
        EXPECT_EQ(lines[0].rfind(std::string(c.level) + " ", 0), 0u) << lines[0];
        EXPECT_TRUE(endsWith(lines[0], c.tail)) << lines[0];
        // A text that brings its own line end must not get a second one.
        EXPECT_FALSE(endsWith(lines[0], "\n\n")) << lines[0];
    }
}

TEST(QtMessageHandler, InstalledHandlerRelogsQtWarnings)
{
    VyrTest::LogCapture capture;
    installQtMessageHandler();
    qWarning("redirected %d", 7);
    qDebug("not a log line");
    qInstallMessageHandler(nullptr); // back to Qt's own for the other tests
    EXPECT_EQ(capture.count("QtWarningMsg: redirected 7\n"), 1u);
    EXPECT_EQ(capture.find("redirected").rfind("WARN ", 0), 0u);
    EXPECT_FALSE(capture.contains("not a log line"));
}

TEST(QtMessageHandlerDeathTest, FatalIsLoggedThenAborts)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe"; // Qt runs threads of its own
    // The child's standard error must match this pattern. No blank follows the prefix, because
    // "boom" has no line end of its own.
    EXPECT_DEATH(qtMessageHandler(QtFatalMsg, QMessageLogContext(), QStringLiteral("boom")),
                 "FATAL [0-9:]+ .*\\[\\] QtFatalMsg:boom");
}

} // namespace
