#include "LogCapture.h"
#include "Logger.h"
#include "LoggerUtil.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace {

TEST(Sinks, FileSinkTruncatesAndFlushesEveryLine)
{
    VyrTest::TempDir dir;
    const std::string path = dir.write("run.log", "old content\n");
    {
        Logger::Util::File file(path);
        EXPECT_TRUE(file.isOpen());
        EXPECT_EQ(file.getPath(), path);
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

} // namespace
