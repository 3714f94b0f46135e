/*
 * Checks how messages become pieces of text and where those pieces go, by level, output type,
 * callback and system state. Stream macros (SWARNING) and printf-style macros (FWARNING) feed the
 * same global log, so tests that look at its output put a capture object on the stack first and
 * compare the pieces it collected. The log, its type and the system state are shared by the whole
 * process, so what a test changes must be put back before the next one runs. The last tests cover
 * warnings told once per object and the escaping of foreign text.
 */
#include "OSGLog.h"
#include "OSGSystemState.h"
#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <string>

#include <fcntl.h>

using namespace OSG;
using OSGTest::SceneGraphLogCapture;

// The numbers matter beyond naming: a lower level is more severe, and the filter compares by that
// order. The output types are pinned below in the same way.
TEST(Log, LevelNumberingAndNames)
{
    struct Case
    {
        LogLevel    level;
        int         value;
        const char* name;
    };
    const Case cases[] = {
        {LOG_LOG, 0, "LOG"},           {LOG_FATAL, 1, "FATAL"}, {LOG_WARNING, 2, "WARNING"}, {LOG_NOTICE, 3, "NOTICE"},
        {LOG_DEBUG_GV, 4, "DEBUG_GV"}, {LOG_INFO, 5, "INFO"},   {LOG_DEBUG, 6, "DEBUG"},
    };
    for(const Case& c : cases)
    {
        EXPECT_EQ(int(c.level), c.value);
        EXPECT_STREQ(Log::getLevelName(c.level), c.name);
    }
    EXPECT_EQ(int(LOG_NONE), 0);
    EXPECT_EQ(int(LOG_STDOUT), 1);
    EXPECT_EQ(int(LOG_STDERR), 2);
    EXPECT_EQ(int(LOG_FILE), 3);
    EXPECT_EQ(int(LOG_BUFFER), 4);
}

TEST(Log, EveryMacroWritesOnePiecePrefixedWithItsLevel)
{
    SceneGraphLogCapture log;
    // Both endLog and std::endl finish a message, and either leaves a single line end in the
    // piece.
    SLOG << "Dump ForwardStage NI" << endLog;
    SFATAL << "fatal " << 1 << std::endl;
    SWARNING << "ForwardStage::renderEnter: No camera!" << endLog;
    SNOTICE << "clamped" << endLog;
    SINFO << "info" << endLog;
    SDEBUG << "debug" << endLog;
    // The inner parentheses carry the whole printf argument list through as one macro argument.
    // These macros add no line end, so the format brings its own.
    FLOG(("Dump %s NI\n", "Stage"));
    FFATAL(("fatal %d\n", 2));
    FWARNING(("Framebuffer objects not supported on Window %p!\n", static_cast<void*>(nullptr)));
    FNOTICE(("notice %.1f\n", 1.5));
    FINFO(("info\n"));
    FDEBUG(("debug\n"));

    // How "%p" shows a null pointer depends on the C library, so that part of the expected text is
    // formatted by the same function instead of being spelled out.
    const std::vector<std::string> expected = {
        "LOG: Dump ForwardStage NI\n",
        "FATAL: fatal 1\n",
        "WARNING: ForwardStage::renderEnter: No camera!\n",
        "NOTICE: clamped\n",
        "INFO: info\n",
        "DEBUG: debug\n",
        "LOG: Dump Stage NI\n",
        "FATAL: fatal 2\n",
        "WARNING: Framebuffer objects not supported on Window " + std::string(osgFormatLog("%p", nullptr)) + "!\n",
        "NOTICE: notice 1.5\n",
        "INFO: info\n",
        "DEBUG: debug\n",
    };
    EXPECT_EQ(log.pieces(), expected);
    // The callback must get back the very pointer it was installed with, since that is how a plain
    // function finds its object.
    EXPECT_EQ(log.clientData(), &log);
}

TEST(Log, LevelFilterDropsLessSevereMessages)
{
    // LOG_WARNING is 2, so LOG (0), FATAL (1) and WARNING (2) pass, while NOTICE (3) and DEBUG (6)
    // are dropped in both macro styles.
    SceneGraphLogCapture log(LOG_WARNING);
    SLOG << "plain" << endLog;
    SWARNING << "kept" << endLog;
    SNOTICE << "dropped" << endLog;
    FNOTICE(("dropped %d\n", 1));
    FDEBUG(("dropped\n"));
    FFATAL(("kept\n"));
    const std::vector<std::string> expected = {"LOG: plain\n", "WARNING: kept\n", "FATAL: kept\n"};
    EXPECT_EQ(log.pieces(), expected);
    // The limit itself is included.
    EXPECT_TRUE(osgLog().checkLevel(LOG_WARNING));
    EXPECT_FALSE(osgLog().checkLevel(LOG_NOTICE));
}

TEST(Log, UnterminatedMessageIsWrittenWhenTheNextOneStarts)
{
    SceneGraphLogCapture log;
    // Without a line end the message stays pending, and no piece exists yet. The start of the next
    // message pushes it out as it stands, with no line end added; the stream and printf styles
    // must do this for each other too.
    SWARNING << "first without line end";
    EXPECT_TRUE(log.pieces().empty());
    SNOTICE << "second" << endLog;
    FWARNING(("third\n"));
    SWARNING << "fourth";
    FLOG(("fifth\n"));
    const std::vector<std::string> expected = {"WARNING: first without line end", "NOTICE: second\n",
                                               "WARNING: third\n", "WARNING: fourth", "LOG: fifth\n"};
    EXPECT_EQ(log.pieces(), expected);
}

TEST(Log, EachFlushStartsANewPieceWithThePrefix)
{
    SceneGraphLogCapture log;
    // std::endl flushes, and a flush closes the piece. The second half of the same statement
    // therefore opens a new piece and needs its own prefix.
    SWARNING << "line one" << std::endl << "line two" << std::endl;
    const std::vector<std::string> expected = {"WARNING: line one\n", "WARNING: line two\n"};
    EXPECT_EQ(log.pieces(), expected);
}

TEST(Log, NumberFormattingDoesNotLeakIntoTheNextMessage)
{
    SceneGraphLogCapture log;
    // Stream manipulators stay in force until changed. If the log did not reset its stream between
    // messages, the second line would read "ff 3.1" as well.
    SWARNING << std::hex << std::setprecision(2) << 255 << " " << 3.14159 << endLog;
    SWARNING << 255 << " " << 3.14159 << endLog;
    const std::vector<std::string> expected = {"WARNING: ff 3.1\n", "WARNING: 255 3.14159\n"};
    EXPECT_EQ(log.pieces(), expected);
}

TEST(Log, BufferHoldsPiecesWithoutCallbackAndFlushesOnRequest)
{
    SceneGraphLogCapture log;
    LogBuf&              buf = osgLog().getLogBuf();
    // With no callback the buffer keeps the pieces itself. Clearing it first keeps leftovers of
    // earlier messages out of the count below.
    buf.removeCallback();
    buf.clearHeldPieces();

    FWARNING(("held one\n"));
    FWARNING(("held two\n"));
    EXPECT_EQ(buf.getHeldPieces().size(), 2u);

    std::vector<std::string> received;
    // A lambda without captures converts to the plain function pointer the buffer takes, so the
    // target vector travels as client data.
    auto                     collect = [](const Char8* data, Int32 size, void* target) {
        static_cast<std::vector<std::string>*>(target)->emplace_back(data, size);
    };
    buf.setCallback(collect, &received, false); // as the host installs it: nothing replayed
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(buf.getHeldPieces().size(), 2u);

    // With true, the held pieces are replayed in the order they were written and then dropped, so
    // a later replay would not repeat them.
    buf.setCallback(collect, &received, true);
    const std::vector<std::string> expected = {"WARNING: held one\n", "WARNING: held two\n"};
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(buf.getHeldPieces().empty());

    FNOTICE(("live\n"));
    // An assertion that ends the test, because the next line reads the third element.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[2], "NOTICE: live\n");
    EXPECT_TRUE(log.pieces().empty()); // the capture's callback was replaced
}

TEST(Log, OtherOutputTypes)
{
    SceneGraphLogCapture log; // restores the type afterwards

    // The capture's callback stays installed while the type changes, so the empty list at the end
    // of the test shows that none of these types reaches it.
    osgLog().setLogType(LOG_STDOUT);
    testing::internal::CaptureStdout();
    SWARNING << "to stdout" << endLog;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: to stdout\n");

    osgLog().setLogType(LOG_STDERR);
    testing::internal::CaptureStderr();
    FNOTICE(("to stderr\n"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "NOTICE: to stderr\n");

    // A fatal message passes the level filter, so silence on both streams comes from the type
    // alone.
    osgLog().setLogType(LOG_NONE);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    SFATAL << "nowhere" << endLog;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const std::string path = testing::TempDir() + "osg_log_test.log";
    // The file is opened here already, before the type is switched to it: the descriptor count
    // below relies on that.
    ASSERT_TRUE(osgLog().setLogFile(path.c_str()));
    // A program this one starts (a helper) does not hold the log.
    int held = 0;
    for(const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        // With an error code, an entry that cannot be read gives an empty path, which does not
        // match, instead of throwing.
        std::error_code unread;
        if(std::filesystem::read_symlink(entry.path(), unread) == path)
        {
            ++held;
            // With this flag the kernel closes the descriptor when a process executes another
            // program.
            EXPECT_EQ(::fcntl(std::atoi(entry.path().filename().c_str()), F_GETFD), FD_CLOEXEC);
        }
    }
    EXPECT_EQ(held, 1);
    osgLog().setLogType(LOG_FILE);
    SWARNING << "to file" << endLog;
    // Read while the log is still in use, so the text must have reached the file by the end of the
    // message, not when the log closes.
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "WARNING: to file\n");
    std::remove(path.c_str());

    EXPECT_TRUE(log.pieces().empty());
}

TEST(Log, UnopenableLogFileIsReportedAndKeepsThePreviousOne)
{
    SceneGraphLogCapture log;
    // The folder does not exist, so opening fails. The failure is told through the log itself,
    // which is why the capture sees one piece.
    EXPECT_FALSE(osgLog().setLogFile("/nonexistent-folder/osg.log"));
    ASSERT_EQ(log.pieces().size(), 1u);
    // Finding the text at position 0 means "starts with"; whatever follows it in the message is
    // left open.
    EXPECT_EQ(log.pieces()[0].rfind("WARNING: Log::setLogFile: cannot open", 0), 0u);
}

TEST(Log, AfterShutdownMessagesGoToStdoutNotToTheCallback)
{
    SceneGraphLogCapture log;
    // The state is global, so it is saved here and put back before the expectations; otherwise
    // later tests would log as if after shutdown.
    const SystemState    saved = GlobalSystemState;
    GlobalSystemState          = Shutdown;
    testing::internal::CaptureStdout();
    FNOTICE(("Framebuffer objects not supported\n"));
    SLOG << "Dump HDRWithPostprocessingStage NI" << endLog;
    const std::string out = testing::internal::GetCapturedStdout();
    GlobalSystemState     = saved;

    EXPECT_EQ(out, "NOTICE: Framebuffer objects not supported\nLOG: Dump HDRWithPostprocessingStage NI\n");
    EXPECT_TRUE(log.pieces().empty());
}

TEST(Log, GlobalLogIsCreatedOnceOnDemand)
{
    doInitLog();
    Log* first = osgLogP;
    ASSERT_NE(first, nullptr);
    // A second call must keep the existing log: pointers and references already handed out would
    // otherwise refer to another one.
    doInitLog();
    EXPECT_EQ(osgLogP, first);
    EXPECT_EQ(&osgLog(), first);
}

TEST(Log, PiecesOfSeparateLogsStayApart)
{
    Log                      own(LOG_BUFFER, LOG_DEBUG);
    std::vector<std::string> received;
    own.getLogBuf().setCallback(
        [](const Char8* data, Int32 size, void* target) {
            static_cast<std::vector<std::string>*>(target)->emplace_back(data, size);
        },
        &received);

    SceneGraphLogCapture global;
    // Left without a line end, so it is still pending when the global log starts a message.
    // Pending text is ended across logs, yet it must arrive at the log it was written to.
    own.stream(LOG_WARNING) << "own";
    SWARNING << "global" << endLog; // ends the own log's message first
    own.write(LOG_INFO, "direct\n");
    const std::vector<std::string> expectedOwn = {"WARNING: own", "INFO: direct\n"};
    EXPECT_EQ(received, expectedOwn);
    const std::vector<std::string> expectedGlobal = {"WARNING: global\n"};
    EXPECT_EQ(global.pieces(), expectedGlobal);
}

TEST(Log, AWarningOncePerObjectIsToldAgainForANewObjectAtAForgottenAddress)
{
    SceneGraphLogCapture log(LOG_WARNING);
    int                  first = 0, second = 0;
    // The repeat for the same object is swallowed, while the other object gets its own line: two
    // in all.
    warnOncePer(&first, "a lasting fault");
    warnOncePer(&first, "a lasting fault");
    warnOncePer(&second, "a lasting fault");
    EXPECT_EQ(log.count("a lasting fault"), 2u);

    // Warnings are remembered by address. An object that ends must be forgotten, or a new one at
    // the same address would stay silent.
    forgetWarningsFor(&first);
    warnOncePer(&first, "a lasting fault");
    EXPECT_EQ(log.count("a lasting fault"), 3u);
}

TEST(Log, ATraversalLogsOneLinePerKindAndASummaryOnceWhileTheyStayTheSame)
{
    SceneGraphLogCapture log(LOG_WARNING);
    int                  owner = 0, nodes[5] = {};
    auto                 traversal = [&] {
        // The scope object lives for one run of the lambda, and by the time the lambda returns the
        // summary is written.
        TraversalWarnings scope(&owner, "TestAction");
        for(int& node : nodes)
            warnOncePer(&node, "Action::recurse: a node has no core.");
        // This form names the kind apart from the text. The first node was already warned about,
        // but a different kind still gets its line.
        warnOncePer(&nodes[0], "Other.kind", "Other: a fault of another kind.");
    };
    // Five nodes share one kind: the first is logged and the other 4 are counted in the summary.
    // With the line of the other kind that makes three pieces.
    traversal();
    EXPECT_EQ(log.count("has no core"), 1u);
    EXPECT_EQ(log.count("Other: a fault"), 1u);
    EXPECT_EQ(log.count("TestAction: 4 further warnings of this traversal are not logged"), 1u);
    EXPECT_EQ(log.pieces().size(), 3u);

    // The view redrawn over the same scene: nothing new.
    traversal();
    traversal();
    EXPECT_EQ(log.pieces().size(), 3u);

    // These are addresses of local variables, which later tests may get again; forgetting them
    // keeps those tests' first warnings from being swallowed.
    for(int& node : nodes)
        forgetWarningsFor(&node);
    forgetWarningsFor(&owner);
}

// Text from a file is made printable for a log line: control characters (C0, DEL, C1) and bytes of
// no well-formed UTF-8 character become "\x" and two hex digits; printable UTF-8 and backslashes
// stay, so that text made printable once is left as it is.
TEST(Log, TextFromAFileIsPrintableOnceEscaped)
{
    using namespace std::string_literals;
    // The text is a std::string so that it can hold a null character, which the s suffix
    // preserves. Some literals are split because a hex escape takes in all hex digits that follow:
    // "\x9b" directly before "2J" would swallow the 2.
    struct Case
    {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain", "cube_mtllib_after_g.mat", "cube_mtllib_after_g.mat"},
        {"terminal sequences", "\x1b[2J\x1b[31mRED\x1b[0m", "\\x1b[2J\\x1b[31mRED\\x1b[0m"},
        {"line ends, tab, bell and null", "a\nb\r\tc\a\0d"s, "a\\x0ab\\x0d\\x09c\\x07\\x00d"},
        {"delete", "x\x7fy", "x\\x7fy"},
        {"UTF-8 of two, three and four bytes", "W\u00fcrfel \u7acb\u65b9\u4f53 \U0001F9CA",
         "W\u00fcrfel \u7acb\u65b9\u4f53 \U0001F9CA"},
        {"the first characters past the controls", "\u00a0\u00ff", "\u00a0\u00ff"},
        {"C1 controls (a terminal's single-character CSI)",
         "\xc2\x80\xc2\x9b"
         "2J",
         "\\xc2\\x80\\xc2\\x9b"
         "2J"},
        {"a byte of no character",
         "a\xff"
         "b\x80",
         "a\\xff"
         "b\\x80"},
        {"a character cut short", "\xe7\xab", "\\xe7\\xab"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"backslashes of a Windows path", "textures\\wood.png", "textures\\wood.png"},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(printableForLog(c.text), c.shown);
        // Escaping what is already escaped must change nothing, which works because backslashes
        // are left alone.
        EXPECT_EQ(printableForLog(c.shown), c.shown);
    }
}
