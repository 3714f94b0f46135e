// Bad input: every case fails at the right step, through the error callback, without a crash.
#include "PlyTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace PlyTest;

namespace {

// The step that has to report the error. Body also implies that the header before it was accepted.
enum class FailsAt
{
    Header,
    Body
};

// One malformed input with its expected failure. bytes is a std::string because some inputs
// contain NUL bytes.
struct BadCase
{
    const char* what;
    std::string bytes;
    FailsAt failsAt;
    const char* message; // a part of the error text
};

// Declares count vertices without comparing it to body, so a case can promise more than it
// delivers: a count of 5 over the body "1 2\n" has to fail in the header, while 3 over the same
// body passes the header and fails when the third value is missing.
std::string asciiVertices(long count, const std::string& body, const char* type = "float")
{
    return "ply\nformat ascii 1.0\nelement vertex " + std::to_string(count) + "\nproperty " + type + " x\nend_header\n"
           + body;
}

// body holds the raw records: for each face a length of type lengthType, then that many four-byte
// little-endian ints. Nothing checks that they agree with count or with each other, which is what
// the cases exploit.
std::string binaryList(const char* lengthType, const std::string& body, int count = 1)
{
    return "ply\nformat binary_little_endian 1.0\nelement face " + std::to_string(count) + "\nproperty list "
           + lengthType + " int vertex_indices\nend_header\n" + body;
}

// Spells out the bytes by shifting, so the result does not depend on the host's byte order:
// le32(1) gives 01 00 00 00.
std::string le32(std::uint32_t v)
{
    return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
}

const std::vector<BadCase>& badCases()
{
    // Several cases depend on exact byte counts. The list of length 3 needs 12 bytes but only 8
    // follow; the cut-short binary body declares 2 faces, and its 5 bytes are used up by the
    // first. In the NUL case the octal escape ends after three digits, so the 2 is a separate
    // character, and the explicit length 4 keeps the string from stopping at the NUL; the error
    // text is expected to show that byte as a question mark.
    static const std::vector<BadCase> cases = {
        {"empty file", "", FailsAt::Header, "not a PLY file"},
        {"other file", "hello world\n", FailsAt::Header, "not a PLY file"},
        {"magic without line end", "plyformat ascii 1.0\n", FailsAt::Header, "not a PLY file"},
        {"header cut short", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n", FailsAt::Header,
         "ends inside the header"},
        {"no format line", "ply\nelement vertex 0\nend_header\n", FailsAt::Header, "no format line"},
        {"two format lines", "ply\nformat ascii 1.0\nformat ascii 1.0\nend_header\n", FailsAt::Header, "second format"},
        {"unknown format", "ply\nformat binary_middle_endian 1.0\nend_header\n", FailsAt::Header, "unknown format"},
        {"format without version", "ply\nformat ascii\nend_header\n", FailsAt::Header, "format line"},
        {"unknown type", asciiVertices(1, "1\n", "float3"), FailsAt::Header, "unknown property type 'float3'"},
        {"list of lists", "ply\nformat ascii 1.0\nelement f 0\nproperty list uchar list x\nend_header\n",
         FailsAt::Header, "unknown property type 'list'"},
        {"float list length", "ply\nformat ascii 1.0\nelement f 0\nproperty list float int x\nend_header\n",
         FailsAt::Header, "must be an integer type"},
        {"property without element", "ply\nformat ascii 1.0\nproperty float x\nend_header\n", FailsAt::Header,
         "before the first element"},
        {"property without name", "ply\nformat ascii 1.0\nelement v 0\nproperty float\nend_header\n", FailsAt::Header,
         "needs a type and a name"},
        {"unknown keyword", "ply\nformat ascii 1.0\nelemnt v 0\nend_header\n", FailsAt::Header,
         "unknown header keyword"},
        {"text after end_header", "ply\nformat ascii 1.0\nend_header now\n", FailsAt::Header, "after end_header"},
        {"negative count", asciiVertices(-1, ""), FailsAt::Header, "bad instance count '-1'"},
        {"count with letters", "ply\nformat ascii 1.0\nelement v 12abc\nend_header\n", FailsAt::Header,
         "bad instance count"},
        {"count beyond long", "ply\nformat ascii 1.0\nelement v 99999999999999999999999\nend_header\n", FailsAt::Header,
         "bad instance count"},
        {"count beyond the file, ascii", asciiVertices(5, "1 2\n"), FailsAt::Header, "declares 5 instances"},
        {"count beyond the file, binary",
         "ply\nformat binary_big_endian 1.0\nelement v 1000000000000\nproperty double x\nend_header\n"
             + std::string(64, '\0'),
         FailsAt::Header, "declares 1000000000000 instances"},
        {"header line too long", "ply\nformat ascii 1.0\ncomment " + std::string(70000, 'a') + "\nend_header\n",
         FailsAt::Header, "line too long"},
        {"ascii body cut short", asciiVertices(3, "1 2\n"), FailsAt::Body, "ends early"},
        {"binary body cut short", binaryList("uchar", "\x01" + le32(1), 2), FailsAt::Body, "ends early"},
        {"binary list longer than the rest", binaryList("uchar", "\x03" + le32(1) + le32(2)), FailsAt::Body,
         "list length 3 exceeds"},
        {"negative list length", binaryList("char", "\xff" + le32(1)), FailsAt::Body, "negative list length -1"},
        {"huge list length", binaryList("uint", le32(0xffffffffu) + le32(1)), FailsAt::Body,
         "list length 4294967295 exceeds"},
        {"huge ascii list length",
         "ply\nformat ascii 1.0\nelement f 1\nproperty list uint int l\nend_header\n4000000000 1 2 3\n", FailsAt::Body,
         "exceeds"},
        {"letters for a number", asciiVertices(1, "abc\n"), FailsAt::Body, "malformed value 'abc'"},
        {"number with a tail", asciiVertices(1, "1.5e3x\n"), FailsAt::Body, "malformed value '1.5e3x'"},
        {"two signs", asciiVertices(1, "+-1\n"), FailsAt::Body, "malformed value"},
        {"fraction for an integer", asciiVertices(1, "1.5\n", "int"), FailsAt::Body, "malformed value '1.5'"},
        {"uchar above 255", asciiVertices(1, "256\n", "uchar"), FailsAt::Body, "malformed value '256'"},
        {"char below -128", asciiVertices(1, "-129\n", "char"), FailsAt::Body, "malformed value"},
        {"uint below zero", asciiVertices(1, "-1\n", "uint"), FailsAt::Body, "malformed value"},
        {"double beyond its range", asciiVertices(1, "1e400\n", "double"), FailsAt::Body, "malformed value"},
        {"NUL inside a number", asciiVertices(1, std::string("1\0002\n", 4)), FailsAt::Body, "malformed value '1?2'"},
        {"number longer than any", asciiVertices(1, std::string(5000, '1') + "\n", "double"), FailsAt::Body,
         "malformed value"},
    };
    return cases;
}

// The ASSERT macros return from this helper only, so the caller's loop goes on with the next case.
void expectFailure(const BadCase& c, const Outcome& outcome)
{
    ASSERT_TRUE(outcome.opened);
    // One comparison covers both steps: the header must succeed for a Body case and fail for a
    // Header case.
    EXPECT_EQ(outcome.header, c.failsAt == FailsAt::Body);
    EXPECT_FALSE(outcome.body);
    // Exactly one error may be reported per input. This also has to be fatal, since errors[0] is
    // read next.
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_NE(outcome.errors[0].find(c.message), std::string::npos) << outcome.errors[0];
}

TEST(PlyBadInput, EachCaseFailsWithItsError)
{
    TempDir dir;
    // Each input is parsed as a file and, when small enough, again from memory in blocks of 64
    // bytes, so that refilling the buffer in the middle of a line or value must lead to the same
    // error.
    for (const BadCase& c : badCases()) {
        // Names the case in any failure message, as all of them share the same assertions.
        SCOPED_TRACE(c.what);
        expectFailure(c, parseFile(dir.write("bad.ply", c.bytes)));
        // Through small blocks only the line and token limits differ; these cases stay below them.
        if (c.bytes.size() < 1000)
            expectFailure(c, parseMemory(c.bytes, 64));
    }
}

// For a float property, 1e39 exceeds the largest float (about 3.4e38) and 1e-50 lies below the
// smallest one above zero (about 1.4e-45), yet both are accepted. A double property differs: 1e400
// is among the malformed values above.
TEST(PlyBadInput, FloatsBeyondFloatRangeBecomeInfinityOrZero)
{
    Outcome outcome = parseMemory(asciiVertices(3, "1e39 -1e39 1e-50\n"));
    ASSERT_TRUE(outcome.ok());
    ASSERT_EQ(outcome.calls.size(), 3u);
    EXPECT_EQ(outcome.calls[0].value, HUGE_VAL);
    EXPECT_EQ(outcome.calls[1].value, -HUGE_VAL);
    EXPECT_EQ(outcome.calls[2].value, 0.0);
}

TEST(PlyBadInput, MissingFileAndFolderFailToOpen)
{
    TempDir dir;
    // The second path is the temporary folder itself: it exists, but is not a regular file, so it
    // has to be refused at opening too.
    for (const std::filesystem::path& path : {dir.path() / "missing.ply", dir.path()}) {
        SCOPED_TRACE(path.string());
        Outcome outcome = parseFile(path);
        EXPECT_FALSE(outcome.opened);
        ASSERT_EQ(outcome.errors.size(), 1u);
        EXPECT_NE(outcome.errors[0].find("cannot open the file"), std::string::npos) << outcome.errors[0];
        // The message must also name the path, so a user can tell which file was meant.
        EXPECT_NE(outcome.errors[0].find(path.string()), std::string::npos) << outcome.errors[0];
    }
}

TEST(PlyBadInput, ErrorsGoToStandardErrorWithoutCallback)
{
    TempDir dir;
    // Capturing has to start before ply_open, which writes the message during the call.
    testing::internal::CaptureStderr();
    p_ply missing = ply_open((dir.path() / "missing.ply").c_str(), nullptr, 0, nullptr);
    std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(text.find("missing.ply"), std::string::npos) << text;
}

TEST(PlyBadInput, CallsOutOfOrderAndNullHandlesFail)
{
    std::string bytes = asciiVertices(1, "1\n");
    TempDir dir;
    std::filesystem::path path = dir.write("order.ply", bytes);
    // Used only as the user data that collects the errors; no parse helper fills it.
    Outcome errors;
    p_ply ply = ply_open(path.c_str(), collectError, 0, &errors);
    ASSERT_NE(ply, nullptr);
    EXPECT_EQ(ply_set_read_cb(ply, "vertex", "x", recordCall, &errors, 0), 0); // header not read yet
    // Fails without spoiling the handle: the header can still be read afterwards.
    EXPECT_EQ(ply_read(ply), 0);
    EXPECT_EQ(ply_read_header(ply), 1);
    EXPECT_EQ(ply_read_header(ply), 0);
    // Succeeds although no callback is registered, since the attempt before the header was
    // refused.
    EXPECT_EQ(ply_read(ply), 1);
    EXPECT_EQ(ply_read(ply), 0);
    // The three are the read before the header, the second header read and the second body read.
    // The refused registration returns 0 without reporting an error.
    EXPECT_EQ(errors.errors.size(), 3u);
    EXPECT_EQ(ply_close(ply), 1);

    EXPECT_EQ(ply_read_header(nullptr), 0);
    EXPECT_EQ(ply_read(nullptr), 0);
    // Closing null counts as success, unlike the other calls on a null handle.
    EXPECT_EQ(ply_close(nullptr), 1);
    EXPECT_EQ(ply_open(nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(ply_get_next_element(nullptr, nullptr), nullptr);
    EXPECT_EQ(ply_get_next_property(nullptr, nullptr), nullptr);
    EXPECT_EQ(ply_get_next_comment(nullptr, nullptr), nullptr);
    EXPECT_EQ(ply_get_element_info(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ply_get_property_info(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ply_set_read_cb(nullptr, "vertex", "x", recordCall, nullptr, 0), 0);
    EXPECT_EQ(ply_get_argument_value(nullptr), 0.0);
}

// After a failed header nothing of it can be walked or registered.
TEST(PlyBadInput, FailedHeaderLeavesNothingToWalk)
{
    Outcome errors;
    // The comment, the element and its first property are valid and come before the unknown type
    // "bad", so the parser has already met things it could expose when the header fails.
    std::string bytes =
        "ply\nformat ascii 1.0\ncomment c\nelement v 1\nproperty float x\nproperty bad y\nend_header\n1\n";
    TempDir dir;
    p_ply ply = ply_open(dir.write("half.ply", bytes).c_str(), collectError, 0, &errors);
    ASSERT_NE(ply, nullptr);
    EXPECT_EQ(ply_read_header(ply), 0);
    EXPECT_EQ(ply_get_next_element(ply, nullptr), nullptr);
    EXPECT_EQ(ply_get_next_comment(ply, nullptr), nullptr);
    // Element v and property x were both declared properly, so the 0 comes from the failed header
    // and not from an unknown name.
    EXPECT_EQ(ply_set_read_cb(ply, "v", "x", recordCall, &errors, 0), 0);
    EXPECT_EQ(ply_read(ply), 0);
    ply_close(ply);
}

} // namespace
