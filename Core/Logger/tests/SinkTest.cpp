#include "LogCapture.h"
#include "Logger.h"
#include "LoggerUtil.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>

namespace {

// The flags of this process's descriptors open on `path` (FD_CLOEXEC), one for each.
std::vector<int> descriptorFlagsOn(const std::string& path)
{
    std::vector<int> flags;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code unread;
        if (std::filesystem::read_symlink(entry.path(), unread) == path)
            flags.push_back(::fcntl(std::atoi(entry.path().filename().c_str()), F_GETFD));
    }
    return flags;
}

TEST(Sinks, FileSinkTruncatesAndFlushesEveryLine)
{
    VyrTest::TempDir dir;
    const std::string path = dir.write("run.log", "old content\n");
    {
        Logger::Util::File file(path);
        EXPECT_TRUE(file.isOpen());
        EXPECT_EQ(file.getPath(), path);
        // A program this one starts (a helper, a browser) does not hold the log.
        EXPECT_EQ(descriptorFlagsOn(path), std::vector<int>{FD_CLOEXEC});
        VLOG_INFO << "first";
        // On disk as soon as the statement ends.
        const std::string content = VyrTest::readFile(path);
        EXPECT_EQ(content.find("old content"), std::string::npos);
        EXPECT_NE(content.find("[] first\n"), std::string::npos);
    }
    VLOG_INFO << "after detach";
    EXPECT_EQ(VyrTest::readFile(path).find("after detach"), std::string::npos);
}

TEST(Sinks, UnopenableFileWritesNothing)
{
    VyrTest::TempDir dir;
    Logger::Util::File file((dir.path() / "missing" / "x.log").string());
    EXPECT_FALSE(file.isOpen());
    VLOG_INFO << "nowhere";
}

TEST(Sinks, DestroyedHandlerIsDetached)
{
    auto capture = std::make_unique<VyrTest::LogCapture>();
    VyrTest::LogCapture other;
    VLOG_INFO << "one";
    EXPECT_EQ(capture->count("one"), 1u);
    capture.reset();
    VLOG_INFO << "two";
    EXPECT_TRUE(other.contains("two"));
}

TEST(Sinks, DetachingUnknownSinkChangesNothing)
{
    Logger::Kit::MultiplexLogger logger;
    std::ostringstream out;
    Logger::Kit::StreamLogger sink(out), stranger(out);
    logger.addLogger(&sink);
    logger.removeLogger(&stranger);
    Logger::Kit::LogMessage(__FILE__, 1, 2, &logger).getStream() << "kept";
    EXPECT_EQ(out.str(), "kept");
}

TEST(Sinks, ConcurrentStatementsGiveWholeLines)
{
    VyrTest::TempDir dir;
    const std::string path = (dir.path() / "threads.log").string();
    Logger::Util::File file(path);
    VyrTest::LogCapture capture;
    const int threads = 4, perThread = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                VLOG_DEBUG << "worker " << t << " line " << i << " end";
        });
    for (std::thread& w : workers)
        w.join();

    EXPECT_EQ(capture.count(" end\n"), std::size_t(threads * perThread));
    std::istringstream content(VyrTest::readFile(path));
    std::string line;
    int lines = 0;
    while (std::getline(content, line)) {
        ++lines;
        ASSERT_EQ(line.rfind("DEBUG ", 0), 0u) << line;
        ASSERT_EQ(line.substr(line.size() - 4), " end") << line;
    }
    EXPECT_EQ(lines, threads * perThread);
}

// Lines logged on other threads while handlers come and go reach each handler only while
// all of it exists (a line arriving during construction or destruction would call a pure
// virtual function or read a member that is not there).
TEST(Sinks, HandlersReceiveLinesOnlyWhileFullyBuilt)
{
    class Checked : public Logger::Util::IMessageHandler
    {
    public:
        Checked(Logger::Kit::MultiplexLogger* logger, std::atomic<int>& broken)
            : Logger::Util::IMessageHandler(logger)
            , m_broken(broken)
            , m_state(Built)
        {
            attach();
        }
        ~Checked() override
        {
            detach();
            m_state = Gone;
        }
        void handleMessage(const std::string&, unsigned, const char*) override
        {
            if (m_state != Built)
                ++m_broken;
        }

    private:
        enum State
        {
            Gone,
            Built
        };
        std::atomic<int>& m_broken;
        State m_state;
    };

    Logger::Kit::MultiplexLogger logger;
    std::atomic<bool> stop{false};
    std::atomic<int> broken{0};
    std::atomic<long> lines{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            while (!stop) {
                Logger::Kit::LogMessage(__FILE__, 1, Logger::LevelInfo, &logger).getStream() << "busy\n";
                ++lines;
            }
        });
    // Handlers come and go while at least a few thousand lines are logged around them.
    while (lines == 0)
        std::this_thread::yield();
    const long first = lines;
    for (int round = 0; round < 2000 || lines < first + 5000; ++round)
        Checked handler(&logger, broken);
    stop = true;
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(broken, 0);
}

// Start-up lines logged before a sink exists reach it first, in order, when it is attached
// with them; later sinks get nothing once they are released.
TEST(Sinks, EarlyLinesAreKeptForLaterSinks)
{
    Logger::Kit::MultiplexLogger logger;
    auto log = [&](const char* text) {
        Logger::Kit::LogMessage(__FILE__, 1, Logger::LevelWarn, &logger).getStream() << text;
    };
    log("dropped");
    logger.keepEarlyLines(2);
    log("first;");
    log("second;");
    log("third;");
    std::ostringstream withEarly, without;
    Logger::Kit::StreamLogger early(withEarly), plain(without);
    logger.addLogger(&early, false, true);
    logger.addLogger(&plain);
    log("live;");
    // At most the limit is kept, the oldest going first.
    EXPECT_EQ(withEarly.str(), "second;third;live;");
    EXPECT_EQ(without.str(), "live;");

    logger.releaseEarlyLines();
    std::ostringstream late;
    Logger::Kit::StreamLogger lateSink(late);
    logger.addLogger(&lateSink, false, true);
    log("after;");
    EXPECT_EQ(late.str(), "after;");
}

} // namespace
