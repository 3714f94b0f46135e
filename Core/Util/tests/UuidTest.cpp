/*
 * Checks that identifiers are written in one fixed text form, and that both accepted forms are
 * read back to the same value. The tests share one constant whose bytes stand in the order of its
 * text.
 */
#include "Uuid.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

const boost::uuids::uuid kViewerId = {
    {0x22, 0x3f, 0xb8, 0x51, 0x85, 0x23, 0x11, 0xb1, 0x56, 0x0f, 0x61, 0xc2, 0x46, 0x3f, 0x6d, 0x29}};

TEST(Uuid, WritesLowerCaseWithDashes)
{
    std::ostringstream out;
    Util::writeUuid(out, kViewerId);
    EXPECT_EQ(out.str(), "223fb851-8523-11b1-560f-61c2463f6d29");
    EXPECT_EQ(Util::uuidToString(kViewerId), "223fb851-8523-11b1-560f-61c2463f6d29");
}

TEST(Uuid, RoundTripsLongAndShortForm)
{
    bool ok = false;
    EXPECT_EQ(Util::uuidFromString("223fb851-8523-11b1-560f-61c2463f6d29", false, &ok), kViewerId);
    EXPECT_TRUE(ok);
    // The short form lacks the last dash, so it has 35 characters instead of 36.
    EXPECT_EQ(Util::uuidFromString("223fb851-8523-11b1-560f61c2463f6d29", true, &ok), kViewerId);
    EXPECT_TRUE(ok);
    // Upper case digits are accepted.
    EXPECT_EQ(Util::uuidFromString("223FB851-8523-11B1-560F-61C2463F6D29", false, &ok), kViewerId);
    EXPECT_TRUE(ok);
}

TEST(Uuid, RejectsWrongFormsWithNil)
{
    struct Case
    {
        const char* text;
        bool shortForm;
    };
    const Case cases[] = {
        {"223fb851-8523-11b1-560f61c2463f6d29", false},    // short text, long form
        {"223fb851-8523-11b1-560f-61c2463f6d29", true},    // long text, short form
        {"{223fb851-8523-11b1-560f-61c2463f6d29}", false}, // braces
        {"223fb851-8523-11b1-560f-61c2463f6d", false},     // ends early
        {"223fb851-8523-11b1-560f-61c2463f6dzz", false},   // not a digit
        {"", false},
    };
    for (const Case& c : cases) {
        // Starts as true, so the check below passes only if the call itself writes false.
        bool ok = true;
        EXPECT_TRUE(Util::uuidFromString(c.text, c.shortForm, &ok).is_nil()) << c.text;
        EXPECT_FALSE(ok) << c.text;
    }
}

TEST(Uuid, SeparatorPositionTakesAnyCharacter)
{
    bool ok = false;
    // The characters at positions 8, 13, 18 and 23 are skipped without a look at what they are;
    // their places still have to be filled.
    EXPECT_EQ(Util::uuidFromString("223fb851x8523y11b1z560f_61c2463f6d29", false, &ok), kViewerId);
    EXPECT_TRUE(ok);
}

TEST(Uuid, DefaultModelNameIdentifier)
{
    // The 5 that leads the third group marks a name-based UUID: the same name gives the same
    // identifier each time. Another namespace or hash would change this text.
    EXPECT_EQ(Util::uuidToString(Util::nameUuid("default")), "c383e082-c957-5d44-8307-64f667cb0347");
}

} // namespace
