// Text faces: finding fonts (and falling back for a family the system lacks), laying
// out lines with every alignment, and the image of a laid-out text, whose ink must lie
// where the alignment puts the origin.
#include "OSGTextPixmapFace.h"
#include "OSGUTF8.h"

#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace OSG;
using OSGTest::SceneGraphLogCapture;

namespace
{

// The box of the pixels with coverage above half, in layout coordinates (pixel centres).
struct Ink
{
    // The box starts inside out, so the first pixel counted sets all four bounds. With no pixel
    // counted the bounds stay inverted and mean nothing, so look at pixels before using them.
    Real32 minX = std::numeric_limits<Real32>::max(), maxX = -std::numeric_limits<Real32>::max();
    Real32 minY = std::numeric_limits<Real32>::max(), maxY = -std::numeric_limits<Real32>::max();
    UInt32 pixels = 0;
};

// Expects a non-null image of four bytes a pixel with the coverage in the fourth, and offset as
// makeImage set it for that same image: the layout position of the image's top left corner.
Ink inkOf(const Image* image, const Vec2f& offset)
{
    Ink          ink;
    const Int32  w = image->getWidth(), h = image->getHeight();
    const UInt8* data = image->getData();
    for(Int32 row = 0; row < h; ++row)
        for(Int32 x = 0; x < w; ++x)
        {
            // The cast widens the index before it is multiplied, so a large image cannot overflow
            // Int32. With w = 20, row 1 and x 2 give byte (20 + 2) * 4 + 3 = 91. A coverage of 127
            // is skipped, 128 counts.
            if(data[(static_cast<size_t>(row) * w + x) * 4 + 3] < 128)
                continue;
            // Rows are bottom-up; the image's top edge lies at offset.y.
            const Real32 lx = offset[0] + x + 0.5f;
            // With h = 40 and offset.y = 30, the top row 39 has its centre at 29.5 and the bottom
            // row 0 at -9.5.
            const Real32 ly = offset[1] - (h - 1 - row) - 0.5f;
            ink.minX        = std::min(ink.minX, lx);
            ink.maxX        = std::max(ink.maxX, lx);
            ink.minY        = std::min(ink.minY, ly);
            ink.maxY        = std::max(ink.maxY, ly);
            ++ink.pixels;
        }
    return ink;
}

class TextFaceTest : public ::testing::Test
{
  protected:
    // A failed ASSERT here keeps the test body from running, so the tests use face without
    // checking it again.
    void SetUp() override
    {
        face = TextPixmapFace::create("DejaVu Sans", TextFace::STYLE_PLAIN, 32);
        ASSERT_NE(face, nullptr);
    }

    TextPixmapFaceRefPtr face;
};

TEST_F(TextFaceTest, AFaceHasItsFamilyAndLineMetrics)
{
    // A missing family yields a face of another one, so the non-null check in SetUp does not prove
    // that DejaVu Sans was found; this does.
    EXPECT_EQ(face->getFamily(), "DejaVu Sans");
    EXPECT_EQ(face->getStyle(), TextFace::STYLE_PLAIN);
    EXPECT_EQ(face->getSize(), 32u);
    EXPECT_GT(face->getHoriAscent(), 20.f);
    EXPECT_LT(face->getHoriDescent(), 0.f);
    // The descent is negative, so subtracting it adds the part below the baseline. One unit is
    // left for rounding.
    EXPECT_GE(face->getLineHeight(), face->getHoriAscent() - face->getHoriDescent() - 1.f);
}

TEST_F(TextFaceTest, AMissingFamilyFallsBackToTheSystemMatch)
{
    SceneGraphLogCapture log;
    TextPixmapFaceRefPtr fallback = TextPixmapFace::create("Frutiger", TextFace::STYLE_PLAIN, 32);
    ASSERT_NE(fallback, nullptr);
    // Holds only where Frutiger is not installed.
    EXPECT_NE(fallback->getFamily(), "Frutiger");
    EXPECT_FALSE(fallback->getFamily().empty());

    TextLayoutParam param;
    param.setMajorAlignment(TextLayoutParam::ALIGN_MIDDLE);
    TextLayoutResult result;
    fallback->layout("Front", param, result);
    EXPECT_EQ(result.getNumGlyphs(), 5u);
    Vec2f       offset;
    ImageRecPtr image = fallback->makeImage(result, offset);
    ASSERT_NE(image, nullptr);
    EXPECT_GT(inkOf(image, offset).pixels, 50u);
}

TEST_F(TextFaceTest, InkLiesWhereTheAlignmentPutsTheOrigin)
{
    typedef TextLayoutParam P;
    const P::Alignment      all[] = {P::ALIGN_FIRST, P::ALIGN_BEGIN, P::ALIGN_MIDDLE, P::ALIGN_END};
    const Real32            a = face->getHoriAscent(), d = face->getHoriDescent();
    for(P::Alignment major : all)
        for(P::Alignment minor : all)
        {
            SCOPED_TRACE(testing::Message() << "major " << major << ", minor " << minor);
            TextLayoutParam param;
            param.setMajorAlignment(major);
            param.setMinorAlignment(minor);
            TextLayoutResult result;
            face->layout("Hello", param, result);
            ASSERT_EQ(result.getNumGlyphs(), 5u);
            ASSERT_EQ(result.lineBounds.size(), 1u);
            const Real32 advance = result.lineBounds[0][0];
            EXPECT_GT(advance, 60.f);

            Vec2f       offset;
            ImageRecPtr image = face->makeImage(result, offset, 10);
            ASSERT_NE(image, nullptr);
            const Ink ink = inkOf(image, offset);
            ASSERT_GT(ink.pixels, 100u);

            // For an advance of 80 the line starts at -40 for ALIGN_MIDDLE, at -80 for ALIGN_END
            // and at 0 for the other two.
            const Real32 left     = major == P::ALIGN_MIDDLE ? -advance / 2 : (major == P::ALIGN_END ? -advance : 0.f);
            // With a = 30 and d = -8 the baseline lies at 0, -30, -11 and 8 in the order of the
            // cases: the origin is on the baseline, at the line's top, halfway between top and
            // bottom, or at its bottom.
            const Real32 baseline = minor == P::ALIGN_FIRST    ? 0.f
                                    : minor == P::ALIGN_BEGIN  ? -a
                                    : minor == P::ALIGN_MIDDLE ? -(a + d) / 2
                                                               : -d;
            // "Hello" has small side bearings and sits on the baseline.
            EXPECT_GE(ink.minX, left);
            EXPECT_LE(ink.minX, left + 6.f);
            EXPECT_LE(ink.maxX, left + advance);
            EXPECT_GE(ink.maxX, left + advance - 6.f);
            // minY is the centre of the lowest inked row, half a unit above that row's edge; the
            // tolerance covers this and the smoothing of the outline.
            EXPECT_NEAR(ink.minY, baseline, 1.5f);
            EXPECT_LT(ink.maxY, baseline + a);
            EXPECT_GT(ink.maxY, baseline + a / 2);
            // The border is empty.
            EXPECT_GE(ink.minX - offset[0], 10.f);
            // Bounds are pixel centres, so an empty border of 10 pixels gives at least 10.5 here.
            EXPECT_GE(offset[1] - ink.maxY, 10.f);
        }
}

TEST_F(TextFaceTest, LinesFollowEachOtherBySpacingTimesLineHeight)
{
    for(Real32 spacing : {1.f, 2.f})
    {
        SCOPED_TRACE(spacing);
        TextLayoutParam param;
        param.setSpacing(spacing);
        TextLayoutResult result;
        // The final newline opens a third, empty line, and newlines make no glyphs: three lines
        // but three glyphs.
        face->layout("HH\nH\n", param, result);
        ASSERT_EQ(result.getNumGlyphs(), 3u);
        ASSERT_EQ(result.lineBounds.size(), 3u);
        EXPECT_FLOAT_EQ(result.lineBounds[2][0], 0.f);
        EXPECT_FLOAT_EQ(result.lineBounds[0][0], 2 * result.lineBounds[1][0]);
        const Real32 step = face->getLineHeight() * spacing;
        // Glyph 2 is the H of the second line. y grows upwards, so the first line has the larger
        // value.
        EXPECT_FLOAT_EQ(result.positions[0][1] - result.positions[2][1], step);
        EXPECT_FLOAT_EQ(result.positions[0][0], result.positions[2][0]);
        EXPECT_FLOAT_EQ(result.textBounds[0], result.lineBounds[0][0]);
        // Three lines are two steps apart from first to last, plus one line's own height: with
        // ascent 30, descent -8 and step 40 that is 38 + 80 = 118.
        EXPECT_FLOAT_EQ(result.textBounds[1], face->getHoriAscent() - face->getHoriDescent() + 2 * step);
    }
}

TEST_F(TextFaceTest, ImagesOfEmptyTextHaveOnlyTheBorderAndBoldInkIsWider)
{
    TextLayoutParam  param;
    TextLayoutResult result;
    face->layout("", param, result);
    EXPECT_EQ(result.getNumGlyphs(), 0u);
    Vec2f       offset;
    ImageRecPtr empty = face->makeImage(result, offset, 10);
    ASSERT_NE(empty, nullptr);
    // No text width, plus the border of 10 on both sides.
    EXPECT_EQ(empty->getWidth(), 20);
    EXPECT_EQ(inkOf(empty, offset).pixels, 0u);

    TextPixmapFaceRefPtr bold = TextPixmapFace::create("DejaVu Sans", TextFace::STYLE_BOLD, 32);
    ASSERT_NE(bold, nullptr);
    face->layout("Hello", param, result);
    ImageRecPtr plainImage = face->makeImage(result, offset, 0);
    // Measured before the bold image is made, because result and offset are reused and overwritten
    // below.
    const Ink   plainInk   = inkOf(plainImage, offset);
    bold->layout("Hello", param, result);
    ImageRecPtr boldImage = bold->makeImage(result, offset, 0);
    const Ink   boldInk   = inkOf(boldImage, offset);
    EXPECT_GT(boldInk.maxX - boldInk.minX, plainInk.maxX - plainInk.minX);
    EXPECT_GT(boldInk.pixels, plainInk.pixels);
}

TEST_F(TextFaceTest, NoFaceOfSizeZero)
{
    // Must exist before the call, so that it catches the message the refused size logs.
    SceneGraphLogCapture log;
    EXPECT_EQ(TextPixmapFace::create("DejaVu Sans", TextFace::STYLE_PLAIN, 0), nullptr);
    ASSERT_EQ(log.pieces().size(), 1u);
    EXPECT_NE(log.pieces()[0].find("size 0"), std::string::npos);
}

TEST(UTF8, DecodesAndReplacesMalformedBytes)
{
    // Each byte that cannot be decoded gives its own U+FFFD, not one for the whole broken
    // sequence: the case cut short keeps its x and then expects two.
    struct Case
    {
        std::string         text;
        std::vector<UInt32> expected;
    } cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC", {0x61, 0xE9, 0x20AC}},
        {"\xF0\x9F\x98\x80!", {0x1F600, 0x21}},
        {"\xFF", {0xFFFD}},
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},             // overlong '/'
        {"x\xE2\x82", {0x78, 0xFFFD, 0xFFFD}},      // cut short
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // a surrogate
        {"", {}},
    };
    for(const Case& c : cases)
        EXPECT_EQ(decodeUTF8(c.text), c.expected) << c.text;
}

} // namespace
