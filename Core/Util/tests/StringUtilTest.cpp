/*
 * Pins down the edge cases of the text helpers: empty patterns, mixed path separators and the cut
 * positions of shortened text.
 */
#include "StringUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(StringUtil, ReplaceAllSearchesOnBehindReplacement)
{
    // If the search looked at inserted text again, replacing "a" by "aa" would never end.
    EXPECT_EQ(Util::replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(Util::replaceAll("a.b.c", ".", "::"), "a::b::c");
    EXPECT_EQ(Util::replaceAll("abc", "", "x"), "abc");
}

TEST(StringUtil, TrimAndSimplify)
{
    EXPECT_EQ(Util::trim("  x y \t", " \t"), "x y");
    EXPECT_EQ(Util::trimLeft("--x--", "-"), "x--");
    EXPECT_EQ(Util::trimRight("--x--", "-"), "--x");
    std::string text = "\ta  b\t c ";
    Util::simplifyWhitespace(text);
    EXPECT_EQ(text, "a b c");
}

TEST(StringUtil, SplitPathTakesLaterSeparator)
{
    std::string folder, base, ext;
    Util::splitPath("C:\\data/scenes\\model.osb", folder, base, ext);
    EXPECT_EQ(folder, "C:\\data/scenes\\");
    EXPECT_EQ(base, "model");
    EXPECT_EQ(ext, "OSB");
    // Whichever separator comes last ends the folder, only the last dot starts the extension, and
    // the extension comes back in upper case.
    Util::splitPath("/a\\b/c.tar.gz", folder, base, ext);
    EXPECT_EQ(folder, "/a\\b/");
    EXPECT_EQ(base, "c.tar");
    EXPECT_EQ(ext, "GZ");
}

TEST(StringUtil, ShortenText)
{
    const std::string path37(37, 'p');
    // 37 characters stay whole although the limit is 30; 41 are cut to their last 30 behind the
    // mark.
    EXPECT_EQ(Util::shortenText(path37, 30, 0), path37);
    const std::string path41 = "/abcdefghij/klmnopqrstuvwxyz0123456789.so";
    ASSERT_EQ(path41.size(), 41u);
    EXPECT_EQ(Util::shortenText(path41, 30, 0), "[...]" + path41.substr(11));
    // Mode 0 keeps the end, 1 keeps both ends and 2 keeps the start; 9 acts like 2.
    EXPECT_EQ(Util::shortenText("0123456789abcdefghij", 4, 1), "012[...]ij");
    EXPECT_EQ(Util::shortenText("0123456789abcdefghij", 4, 2), "0123[...]");
    EXPECT_EQ(Util::shortenText("0123456789abcdefghij", 4, 9), "0123[...]");
}

} // namespace
