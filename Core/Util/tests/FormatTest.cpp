/*
 * Checks printf-like formatting, time formatting and the short form of seconds, mainly at the
 * edges: long results, empty patterns and rounding.
 */
#include "Format.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(Format, FormatsLikePrintf)
{
    EXPECT_EQ(Util::format("Instantiate %s (%s %+d)\n", "Stubkit", "UNDEF", 0), "Instantiate Stubkit (UNDEF +0)\n");
    EXPECT_EQ(Util::format("%05d", 812), "00812");
    EXPECT_EQ(Util::format("%05d", 123456), "123456");
}

TEST(Format, LongResultsAreNotCut)
{
    // Results past the first buffer must come out whole (and must not overflow it).
    for (std::size_t length : {2047u, 2048u, 2049u, 10000u}) {
        const std::string long_text(length, 'x');
        const std::string result = Util::format("<%s>", long_text.c_str());
        // Asserting the size first makes a cut result fail with two numbers instead of printing
        // thousands of characters.
        ASSERT_EQ(result.size(), length + 2);
        EXPECT_EQ(result, "<" + long_text + ">");
    }
}

TEST(Format, TimeFormatting)
{
    EXPECT_EQ(Util::formatTime("%Y").size(), 4u);
    EXPECT_EQ(Util::formatTime(""), "error");
    // Plain letters stand for themselves, so this asks for 150 characters and must give "error",
    // not a cut text.
    EXPECT_EQ(Util::formatTime(std::string(150, 'a').c_str()), "error");
}

TEST(Format, SecondsToATenthWithoutTrailingZeros)
{
    // 9.96 rounds up to 10.0 and loses its ".0"; 2.25 is exact in binary, so its tie must go up.
    const std::pair<double, const char*> cases[] = {{30.0, "30"}, {0.5, "0.5"}, {12.34, "12.3"}, {9.96, "10"},
                                                    {0.04, "0"},  {60.0, "60"}, {2.25, "2.3"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Util::formatSeconds(seconds), text) << seconds;
}

} // namespace
