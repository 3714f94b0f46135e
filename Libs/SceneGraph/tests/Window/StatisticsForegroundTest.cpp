// Statistics text: the format codes, and the lines a statistics foreground shows for
// the values in its collector.
#include "OSGDrawable.h"
#include "OSGSimpleStatisticsForeground.h"
#include "OSGStatisticsFormat.h"
#include "OSGTextureObjChunk.h"

#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace OSG;
using OSGTest::SceneGraphLogCapture;

namespace
{

// Turns collected numbers into text and checks the result without opening a window. Tables of
// formats first drive formatStatValue directly, comparing its output with literal text or with the
// output of an equivalent format. The foreground tests then add elements and plain lines, set
// values in the foreground's collector by hand, and compare getText with the lines joined by
// newlines. These descriptors identify the test's own elements, and their second argument is the
// wording shown when an element is added without a format. Log captures are opened just before the
// calls whose warnings they count.
StatElemDesc<StatTimeElem> testDrawTime("testDrawTime", "time to draw");
StatElemDesc<StatTimeElem> testTravTime("testTravTime", "time to traverse");
StatElemDesc<StatIntElem>  testStates("testStates", "state changes");

TEST(StatisticsFormat, CodesAreReplacedByTheValue)
{
    // Each row feeds one value to all the codes in its format, hence "3 of 3". %r prints the
    // reciprocal, 1 / 0.02 = 50.000, and gives 0 for a value of 0 instead of dividing by it. %d
    // rounds, so 2.6 becomes 3, and %MB divides by 1048576 with two decimals, so 1572864 becomes
    // 1.50. Codes that are not recognised stay in the text as written.
    struct Case
    {
        const char* format;
        Real64      value;
        const char* expected;
    } cases[] = {
        {"Draw FPS: %r.3f", 0.02, "Draw FPS: 50.000"},
        {"Trav FPS: %r.3f", 0.0, "Trav FPS: 0.000"}, // nothing measured yet
        {"%r.1f fps", 0.004, "250.0 fps"},
        {" State changes: %d", 12, " State changes: 12"},
        {"Textures: %d", 2.6, "Textures: 3"},
        {" Tex Mem: %MB MB", 1572864, " Tex Mem: 1.50 MB"},
        {"%MB", 0, "0.00"},
        {"[%5d]", 42, "[   42]"},
        {"[%-4d]", 7, "[7   ]"},
        {"%.1f%%", 12.345, "12.3%"},
        {"%x", 255, "ff"},
        {"%d of %d", 3, "3 of 3"},
        {"%ld", 5, "5"},
        {"plain text", 5, "plain text"},
        {"%q and %", 1, "%q and %"},
        {"", 9, ""},
    };
    for(const Case& c : cases)
        EXPECT_EQ(formatStatValue(c.value, c.format), c.expected) << c.format;
}

// printf pads and expands widths and precisions character by character: past 64 they are
// printed as 64 (and said to be cut), at 64 as written.
TEST(StatisticsFormat, WidthsAndPrecisionsArePrintedAtMost64)
{
    // Flags survive the cut: %0999999999d still pads with zeros, as %064d. Repeated flags, as in
    // the row with many minus signs, do not count as a cut.
    struct Case
    {
        const char* format;
        Real64      value;
        const char* sameAs; // the format printed in its place
        bool        cut;
    } cases[] = {
        {"%64d", 7, "%64d", false},
        {"%65d", 7, "%64d", true},
        {"%0999999999d", 7, "%064d", true},
        {"%.64f", 0.5, "%.64f", false},
        {"%.65f", 0.5, "%.64f", true},
        {"%#.100000000g", 1.0 / 3.0, "%#.64g", true},
        {"%.2000000000f", 1.0 / 3.0, "%.64f", true},
        {"%99999999999999999999.99999999999999999999e", 2.5, "%64.64e", true},
        {"%r064.64f", 4.0, "%r064.64f", false},
        {"[%---------5d]", 3, "[%-5d]", false},
        {"%MB and %9999d", 1048576, "%MB and %64d", true},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // Starts as the opposite of the expected answer, so a row fails if formatStatValue leaves
        // the flag unwritten, whether or not it cuts.
        bool              cut  = !c.cut;
        const std::string text = formatStatValue(c.value, c.format, &cut);
        EXPECT_EQ(text, formatStatValue(c.value, c.sameAs));
        EXPECT_EQ(cut, c.cut);
        // A loose ceiling: the longest text here is "1.00 and " followed by 64 characters, 73 in
        // all.
        EXPECT_LT(text.size(), 200u);
    }
    // The rows compare one formatted text with another, so this pins the real length: 63 blanks
    // and the 7.
    EXPECT_EQ(formatStatValue(7, "%64d").size(), 64u) << "a width of 64 is kept";
}

TEST(SimpleStatisticsForeground, AFormatCutToItsBoundIsWarnedOnceNamingTheField)
{
    SimpleStatisticsForegroundRecPtr fg = SimpleStatisticsForeground::create();
    fg->addElement(testStates, "%.2000000000f");
    fg->addElement(testStates, "%64d");
    SceneGraphLogCapture log;
    const std::string    text = fg->getText();
    // testStates was never set, so both lines show 0. The cut line is still printed, with 64
    // decimals, rather than dropped.
    EXPECT_EQ(text, formatStatValue(0, "%.64f") + "\n" + formatStatValue(0, "%64d"));
    EXPECT_EQ(log.count("the field \"formats\" is %.2000000000f"), 1u) << ::testing::PrintToString(log.pieces());
    EXPECT_EQ(log.pieces().size(), 1u) << "a width of 64 is no fault";
    fg->getText();
    EXPECT_EQ(log.pieces().size(), 1u) << "told once";
}

// The count of lines exactly at its bound (64) is shown without a word, one past it is cut
// and told.
TEST(SimpleStatisticsForeground, SixtyFourLinesAreShownAndTheSixtyFifthIsCutAndTold)
{
    for(UInt32 lines : {64u, 65u})
    {
        SCOPED_TRACE(lines);
        SimpleStatisticsForegroundRecPtr fg = SimpleStatisticsForeground::create();
        for(UInt32 i = 0; i < lines; ++i)
            fg->addText(std::to_string(i).c_str());
        SceneGraphLogCapture log;
        const std::string    text = fg->getText();
        // 64 lines have 63 newlines between them and none at the end. With 65 entries the count is
        // the same, because the last one is left out.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 63);
        EXPECT_EQ(log.count("the field \"elementIDs\" is 65 entries"), lines == 65u ? 1u : 0u)
            << ::testing::PrintToString(log.pieces());
        // The total is checked as well as the wording, so a warning of another kind would fail the
        // test too.
        EXPECT_EQ(log.pieces().size(), lines == 65u ? 1u : 0u);
    }
}

TEST(SimpleStatisticsForeground, ShowsTheViewersLinesWithTheCollectedValues)
{
    SimpleStatisticsForegroundRecPtr fg = SimpleStatisticsForeground::create();
    fg->addElement(testDrawTime, "Draw FPS: %r.3f");
    fg->addElement(testTravTime, "Trav FPS: %r.3f");
    fg->addElement(testStates, " State changes: %d");
    fg->addElement(TextureObjChunk::statNTextures, "Textures: %d");
    fg->addElement(TextureObjChunk::statNTexBytes, " Tex Mem: %MB MB");
    fg->addText("Drawables: (drawn)");
    fg->addElement(Drawable::statNTriangles, "  tris: %d");
    fg->addElement(Drawable::statNLines, " lines: %d");
    fg->addElement(Drawable::statNPoints, "points: %d");
    fg->addElement(Drawable::statNVertices, " verts: %d");
    // Nine elements and one plain line. A plain line takes a place in elementIDs as well, marked
    // -1, here at index 5 after the first five elements.
    EXPECT_EQ(fg->getMFElementIDs()->size(), 10u);
    EXPECT_EQ(fg->getElementIDs(5), -1);

    // The elements exist as soon as they are added, so the render action can fill them.
    StatCollector* stats = fg->getCollector();
    ASSERT_NE(stats, nullptr);
    // Passing false looks the element up without creating it, so the lookup cannot itself produce
    // what it is checking for.
    ASSERT_NE(stats->getElem(Drawable::statNTriangles, false), nullptr);

    // The sleep keeps the measured time above zero; a time of 0 would show 0.000, as the Trav FPS
    // line does with its timer never started.
    StatTimeElem* draw = stats->getElem(testDrawTime);
    draw->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    draw->stop();
    stats->getElem(testStates)->set(17);
    stats->getElem(TextureObjChunk::statNTextures)->set(3);
    stats->getElem(TextureObjChunk::statNTexBytes)->set(3 * 1024 * 1024 / 2);
    stats->getElem(Drawable::statNTriangles)->set(1200);
    stats->getElem(Drawable::statNLines)->set(4);
    stats->getElem(Drawable::statNVertices)->set(3608);

    char fps[64];
    // A sleep may last longer than asked, so the expected rate is computed from the time the
    // element really measured.
    std::snprintf(fps, sizeof(fps), "%.3f", 1.0 / draw->getTime());
    EXPECT_EQ(fg->getText(), std::string("Draw FPS: ") + fps +
                                 "\nTrav FPS: 0.000\n State changes: 17\nTextures: 3\n Tex Mem: 1.50 MB\n"
                                 "Drawables: (drawn)\n  tris: 1200\n lines: 4\npoints: 0\n verts: 3608");

    // A new frame starts from zero.
    stats->reset();
    // The newline in the searched text makes sure that the whole number is 0. Resetting clears the
    // values but keeps the elements and their lines.
    EXPECT_NE(fg->getText().find("  tris: 0\n"), std::string::npos);
}

TEST(SimpleStatisticsForeground, UnknownElementsAndEmptyFormats)
{
    SimpleStatisticsForegroundRecPtr fg = SimpleStatisticsForeground::create();
    {
        SceneGraphLogCapture log;
        // An id beyond the count of registered descriptors names no element. It is reported once
        // and adds no line, as the single line expected below confirms.
        fg->addElement(StatElemDescBase::getNumOfDescs() + 5, "never: %d");
        EXPECT_EQ(log.pieces().size(), 1u);
    }
    fg->addElement(testStates);
    fg->getCollector()->getElem(testStates)->set(4);
    // Without a format the line is the descriptor's description, a colon and the value.
    EXPECT_EQ(fg->getText(), "state changes: 4");

    fg->clearElems();
    EXPECT_EQ(fg->getText(), "");
    // Clearing removes the elements from the collector too, not just the lines from the text.
    EXPECT_EQ(fg->getCollector()->getElem(testStates, false), nullptr);
}

} // namespace
