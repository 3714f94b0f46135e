// Reading well-formed files: every type in every format, lists, callback arguments, header walks.
#include "PlyTestFiles.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>

using namespace PlyTest;

// Builds PLY files in memory, parses them and compares what the read callbacks report with values
// known beforehand. Some tests go through parseFile or parseMemory, which gather the callback
// calls and error messages in an Outcome; others drive the library directly, in the order
// ply_open, ply_read_header, ply_set_read_cb, ply_read, ply_close. Callbacks reach their test's
// state through an untyped user data pointer, so the type registered and the type cast to must
// agree. Expected values are held as double, the type in which the reader reports a value of any
// PLY type. The function declared here has C linkage and lets the last test run a read from C.
extern "C" int plySumFromC(const char* path, const char* element, const char* property, double* sum);

namespace {

// The encodings that the format loops run through. A test that loops over this array must build
// its body with Builder::value, so that one description of the data serves text and both byte
// orders.
const Format allFormats[] = {Format::Ascii, Format::BinaryLittleEndian, Format::BinaryBigEndian};

struct TypeCase
{
    e_ply_type type;
    std::vector<double> values; // extremes and ordinary values, all exact in the type
};

// Built once, on the first call, and then shared by reference. Each kind of number appears under
// both of its type names with the same values, giving 16 entries. The order matters: tests use it
// as the property order and index into it.
const std::vector<TypeCase>& typeCases()
{
    static const std::vector<TypeCase> cases = [] {
        const std::vector<double> int8 = {-128, 127, 0, -5};
        const std::vector<double> uint8 = {0, 255, 17};
        const std::vector<double> int16 = {-32768, 32767, 0, -300};
        const std::vector<double> uint16 = {0, 65535, 4000};
        const std::vector<double> int32 = {-2147483648.0, 2147483647.0, -1};
        const std::vector<double> uint32 = {0, 4294967295.0, 123456789};
        // Every entry must be a float widened to double, or the comparison after reading would
        // fail: 0.1 as a double is not what a float property can hold, but double(0.1f) is. 1e-40f
        // is subnormal, and -0.0 differs from 0.0 only in its sign bit, which == does not see.
        const std::vector<double> float32 = {0.0, double(0.1f), double(-FLT_MAX), double(1e-40f), 1.5, -0.0};
        const std::vector<double> float64 = {0.1, -DBL_MAX, 4.9e-324, 1e-300, -2.75};
        return std::vector<TypeCase>{
            {PLY_INT8, int8},       {PLY_CHAR, int8},     {PLY_UINT8, uint8},     {PLY_UCHAR, uint8},
            {PLY_INT16, int16},     {PLY_SHORT, int16},   {PLY_UINT16, uint16},   {PLY_USHORT, uint16},
            {PLY_INT32, int32},     {PLY_INT, int32},     {PLY_UINT32, uint32},   {PLY_UINT, uint32},
            {PLY_FLOAT32, float32}, {PLY_FLOAT, float32}, {PLY_FLOAT64, float64}, {PLY_DOUBLE, float64},
        };
    }();
    return cases;
}

// One element holding a property of every type name; instance i holds value i of each type's list.
TEST(PlyRead, EveryScalarTypeInEveryFormat)
{
    // Six is the length of the longest value list, float32, so each value of each type is written
    // at least once. Shorter lists wrap around: for int32 with three values, instance 4 takes
    // value 4 % 3 = 1, which is 2147483647. A longer list needs more instances here.
    const long instances = 6;
    TempDir dir;
    for (Format format : allFormats) {
        SCOPED_TRACE(formatName(format));
        Builder file(format);
        file.element("sample", instances);
        for (const TypeCase& c : typeCases())
            file.property(c.type, std::string("p_") + typeName(c.type));
        for (long i = 0; i < instances; ++i) {
            for (const TypeCase& c : typeCases())
                file.value(c.type, c.values[i % c.values.size()]);
            file.endInstance();
        }
        Outcome outcome = parseFile(dir.write("types.ply", file.bytes()));
        ASSERT_TRUE(outcome.ok()) << (outcome.errors.empty() ? "" : outcome.errors.front());
        // 6 instances of 16 properties make 96 calls. This has to be an ASSERT, since the loop
        // below indexes calls without a further check.
        ASSERT_EQ(outcome.calls.size(), instances * typeCases().size());
        std::size_t n = 0;
        for (long i = 0; i < instances; ++i) {
            for (const TypeCase& c : typeCases()) {
                // Calls arrive instance by instance and, within one, in the order the properties
                // were declared, so a single running index pairs them with the same two loops that
                // wrote the file.
                const Call& call = outcome.calls[n++];
                SCOPED_TRACE(call.property);
                EXPECT_EQ(call.property, std::string("p_") + typeName(c.type));
                EXPECT_EQ(call.instance, i);
                // A scalar is reported like a list of one: length 1, index 0.
                EXPECT_EQ(call.length, 1);
                EXPECT_EQ(call.index, 0);
                double expected = c.values[i % c.values.size()];
                EXPECT_TRUE(sameBits(call.value, expected)) << call.value << " != " << expected;
            }
        }
    }
}

TEST(PlyRead, ListsWithEveryIntegerLengthType)
{
    const e_ply_type lengthTypes[] = {PLY_INT8, PLY_UINT8, PLY_INT16, PLY_UINT16, PLY_INT32, PLY_UINT32,
                                      PLY_CHAR, PLY_UCHAR, PLY_SHORT, PLY_USHORT, PLY_INT,   PLY_UINT};
    // The size of each inner vector is the list length written to the file; its numbers are not
    // the values themselves but positions in the value list of the type, wrapped to its size. With
    // the four int8 values, {7} becomes 7 % 4 = 3, which is -5.
    const std::vector<std::vector<double>> lists = {{}, {7}, {1, 2, 3}, {4, 5}};
    TempDir dir;
    for (Format format : allFormats) {
        std::size_t valueCase = 0;
        for (e_ply_type lengthType : lengthTypes) {
            // The counter restarts for each format, so every format sees the same pairs of length
            // and value type: PLY_INT8 lengths with PLY_INT8 values, PLY_UINT8 lengths with
            // PLY_CHAR values, and so on down both tables.
            const TypeCase& values = typeCases()[valueCase++ % typeCases().size()];
            SCOPED_TRACE(std::string(formatName(format)) + " list " + typeName(lengthType) + " "
                         + typeName(values.type));
            Builder file(format);
            file.element("face", static_cast<long>(lists.size()))
                .listProperty(lengthType, values.type, "indices")
                .property(PLY_UCHAR, "flags");
            for (std::size_t i = 0; i < lists.size(); ++i) {
                file.value(lengthType, static_cast<double>(lists[i].size()));
                for (double v : lists[i])
                    file.value(values.type, values.values[static_cast<std::size_t>(v) % values.values.size()]);
                // The scalar after the list shows that the reader ends exactly behind the list,
                // also behind an empty one. The values 200 to 203 differ per instance, so a
                // shifted read does not go unnoticed.
                file.value(PLY_UCHAR, 200 + static_cast<double>(i)).endInstance();
            }
            Outcome outcome = parseFile(dir.write("lists.ply", file.bytes()));
            ASSERT_TRUE(outcome.ok()) << (outcome.errors.empty() ? "" : outcome.errors.front());

            std::vector<Call> expected;
            for (std::size_t i = 0; i < lists.size(); ++i) {
                const long instance = static_cast<long>(i);
                const long length = static_cast<long>(lists[i].size());
                // A list first reports its length, with index -1 and the length as value, and then
                // its items from index 0. {1, 2, 3} therefore gives four calls, and the empty list
                // gives just this one.
                expected.push_back({"face", "indices", instance, length, -1, static_cast<double>(length), 0});
                for (long k = 0; k < length; ++k) {
                    double v = values.values[static_cast<std::size_t>(lists[i][k]) % values.values.size()];
                    expected.push_back({"face", "indices", instance, length, k, v, 0});
                }
                expected.push_back({"face", "flags", instance, 1, 0, 200.0 + i, 1});
            }
            EXPECT_EQ(outcome.calls, expected);
        }
    }
}

// The user data for recordRegistration. Two separate objects are registered below, so a call
// handed the wrong pointer shows up as an entry in the wrong list.
struct Registration
{
    std::vector<std::string> seen;
};

// Turns one call into text of the form element#instance:idata=value, for example
// "vertex#0:11=2.000000"; std::to_string writes a double with six decimals. The pointer registered
// with it must be a Registration that outlives ply_read. Returning 1 lets the read go on.
int recordRegistration(p_ply_argument argument)
{
    void* pdata = nullptr;
    long idata = 0;
    ply_get_argument_user_data(argument, &pdata, &idata);
    p_ply_element element = nullptr;
    long instance = 0;
    ply_get_argument_element(argument, &element, &instance);
    const char* name = nullptr;
    // The instance count is not needed, so null is passed in its place.
    ply_get_element_info(element, &name, nullptr);
    static_cast<Registration*>(pdata)->seen.push_back(std::string(name) + "#" + std::to_string(instance) + ":"
                                                      + std::to_string(idata) + "="
                                                      + std::to_string(ply_get_argument_value(argument)));
    return 1;
}

// Only registered properties are reported, each with its own user data; unread elements and
// properties in between (lists among them) are stepped over correctly.
TEST(PlyRead, CallbacksSeeOnlyTheirPropertyWithTheirUserData)
{
    TempDir dir;
    for (Format format : allFormats) {
        SCOPED_TRACE(formatName(format));
        Builder file(format);
        file.element("vertex", 2).property(PLY_FLOAT, "x").property(PLY_FLOAT, "y").property(PLY_UCHAR, "red");
        file.element("face", 2).listProperty(PLY_UCHAR, PLY_INT, "vertex_indices");
        // Declares 1000 instances but no properties, so it adds nothing to the body: the values of
        // tail follow directly after those of face.
        file.element("nothing", 1000);
        file.element("tail", 2).property(PLY_SHORT, "t");
        file.value(PLY_FLOAT, 1).value(PLY_FLOAT, 2).value(PLY_UCHAR, 3).endInstance();
        file.value(PLY_FLOAT, 4).value(PLY_FLOAT, 5).value(PLY_UCHAR, 6).endInstance();
        // To step over an unread list the reader still has to decode its length. In the binary
        // formats this instance takes 1 + 3 * 4 = 13 bytes and the empty one after it a single
        // byte, so no fixed size would lead to tail.
        file.value(PLY_UCHAR, 3).value(PLY_INT, 0).value(PLY_INT, 1).value(PLY_INT, 1).endInstance();
        file.value(PLY_UCHAR, 0).endInstance();
        file.value(PLY_SHORT, -7).endInstance().value(PLY_SHORT, 8).endInstance();

        Registration first;
        Registration second;
        p_ply ply = ply_open(dir.write("select.ply", file.bytes()).c_str(), nullptr, 0, nullptr);
        ASSERT_NE(ply, nullptr);
        ASSERT_EQ(ply_read_header(ply), 1);
        // Registration returns the number of instances of the element, here 2, and 0 when the
        // element or property does not exist. It comes after ply_read_header, since the names are
        // known only then.
        EXPECT_EQ(ply_set_read_cb(ply, "vertex", "y", recordRegistration, &first, 11), 2);
        EXPECT_EQ(ply_set_read_cb(ply, "tail", "t", recordRegistration, &second, 22), 2);
        EXPECT_EQ(ply_set_read_cb(ply, "vertex", "z", recordRegistration, &first, 0), 0);
        EXPECT_EQ(ply_set_read_cb(ply, "edge", "x", recordRegistration, &first, 0), 0);
        // The element exists and has 1000 instances, but no property x, so the result is 0 and not
        // the count.
        EXPECT_EQ(ply_set_read_cb(ply, "nothing", "x", recordRegistration, &first, 0), 0);
        EXPECT_EQ(ply_read(ply), 1);
        EXPECT_EQ(ply_close(ply), 1);
        EXPECT_EQ(first.seen, (std::vector<std::string>{"vertex#0:11=2.000000", "vertex#1:11=5.000000"}));
        EXPECT_EQ(second.seen, (std::vector<std::string>{"tail#0:22=-7.000000", "tail#1:22=8.000000"}));
    }
}

// Counts its calls in the int behind pdata and returns 0 on the third. The increment comes before
// the comparison, so the counter ends at 3, with the stopping call included.
int stopAtThird(p_ply_argument argument)
{
    void* pdata = nullptr;
    ply_get_argument_user_data(argument, &pdata, nullptr);
    int& calls = *static_cast<int*>(pdata);
    return ++calls < 3 ? 1 : 0;
}

// Error callback that keeps each message. It reads the user data given to ply_open, which is
// separate from the user data of a read callback and must point to a vector of strings.
void countError(p_ply ply, const char* message)
{
    void* pdata = nullptr;
    ply_get_ply_user_data(ply, &pdata, nullptr);
    static_cast<std::vector<std::string>*>(pdata)->emplace_back(message);
}

TEST(PlyRead, CallbackReturningZeroStopsTheRead)
{
    // With no values added, bytes() yields the header alone, and the body is appended by hand.
    // Five instances share one line, which the ASCII format allows.
    std::string bytes = Builder(Format::Ascii).element("vertex", 5).property(PLY_INT, "x").bytes() + "1 2 3 4 5\n";
    TempDir dir;
    std::vector<std::string> errors;
    int calls = 0;
    p_ply ply = ply_open(dir.write("stop.ply", bytes).c_str(), countError, 0, &errors);
    ASSERT_EQ(ply_read_header(ply), 1);
    ply_set_read_cb(ply, "vertex", "x", stopAtThird, &calls, 0);
    EXPECT_EQ(ply_read(ply), 0);
    EXPECT_EQ(calls, 3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("stopped"), std::string::npos) << errors[0];
    // Instances count from 0, so the third call, the one that returned 0, belongs to instance 2.
    EXPECT_NE(errors[0].find("instance 2"), std::string::npos) << errors[0];
    ply_close(ply);
}

TEST(PlyRead, HeaderWalkKeepsOrderNamesAndDeclaredTypes)
{
    // The bare comment line must come back as an empty comment, and the two blanks inside the
    // first comment must survive. The second obj_info stands between the elements, so it also has
    // to be collected once an element has begun.
    std::string bytes = Builder(Format::BinaryLittleEndian)
                            .comment("TextureFile  tex.png extra")
                            .objInfo("scanner 7")
                            .headerLine("comment")
                            .element("vertex", 0)
                            .property(PLY_UCHAR, "red")
                            .property(PLY_UINT8, "green")
                            .objInfo("second info")
                            .element("face", 0)
                            .listProperty(PLY_UCHAR, PLY_INT32, "vertex_indices")
                            .bytes();
    TempDir dir;
    p_ply ply = ply_open(dir.write("header.ply", bytes).c_str(), nullptr, 5, &dir);
    ASSERT_NE(ply, nullptr);
    EXPECT_EQ(ply_get_next_element(ply, nullptr), nullptr); // nothing before the header is read
    ASSERT_EQ(ply_read_header(ply), 1);

    std::vector<std::string> comments;
    // Null starts the walk, the pointer last returned continues it, and a null result ends it. An
    // empty comment is a pointer to an empty string, not null, so it does not end the loop.
    for (const char* c = ply_get_next_comment(ply, nullptr); c; c = ply_get_next_comment(ply, c))
        comments.emplace_back(c);
    EXPECT_EQ(comments, (std::vector<std::string>{"TextureFile  tex.png extra", ""}));
    std::vector<std::string> infos;
    for (const char* c = ply_get_next_obj_info(ply, nullptr); c; c = ply_get_next_obj_info(ply, c))
        infos.emplace_back(c);
    EXPECT_EQ(infos, (std::vector<std::string>{"scanner 7", "second info"}));

    std::vector<std::string> walk;
    for (p_ply_element e = ply_get_next_element(ply, nullptr); e; e = ply_get_next_element(ply, e)) {
        const char* name = nullptr;
        // Starts at -1 so that a count the call failed to set could not pass for the expected 0.
        long count = -1;
        ASSERT_EQ(ply_get_element_info(e, &name, &count), 1);
        // The element name must be stored before the inner loop, which reuses the same variable
        // for the property names.
        walk.push_back(std::string(name) + "/" + std::to_string(count));
        for (p_ply_property p = ply_get_next_property(e, nullptr); p; p = ply_get_next_property(e, p)) {
            // For a scalar all three types come back the same; for a list they are list, the
            // length type and the value type. uchar and uint8 stay apart although they denote the
            // same kind of number, because the declared name is kept.
            e_ply_type type, lengthType, valueType;
            ASSERT_EQ(ply_get_property_info(p, &name, &type, &lengthType, &valueType), 1);
            walk.push_back(std::string(name) + ":" + typeName(type) + "," + typeName(lengthType) + ","
                           + typeName(valueType));
        }
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"vertex/0", "red:uchar,uchar,uchar", "green:uint8,uint8,uint8", "face/0",
                                              "vertex_indices:list,uchar,int32"}));

    void* pdata = nullptr;
    long idata = 0;
    EXPECT_EQ(ply_get_ply_user_data(ply, &pdata, &idata), 1);
    EXPECT_EQ(pdata, &dir);
    EXPECT_EQ(idata, 5);
    // Both elements have 0 instances, so the body is empty and the read succeeds without any
    // callback registered.
    EXPECT_EQ(ply_read(ply), 1);
    ply_close(ply);
}

TEST(PlyRead, WindowsLineEndsAndLooseAsciiLayout)
{
    // Header lines may end in CR LF; ASCII values may be spread over lines and blanks at will.
    std::string bytes = "ply\r\nformat ascii 1.0\r\ncomment hi\r\nelement v 3\r\nproperty float x\r\n"
                        "property list uchar int l\r\nend_header\r\n"
                        "+1.5 2 7 8\r\n\t-2.5e1   0\r\n3\n2\n2\n3";
    // The body holds three instances: 1.5 with the list 7 8, then -25 with an empty list, then 3
    // with the list 2 3. The last token ends with the data, without a line end. List lengths are
    // among the values compared below, hence 2, 0 and 2.
    Outcome outcome = parseMemory(bytes);
    ASSERT_TRUE(outcome.ok()) << (outcome.errors.empty() ? "" : outcome.errors.front());
    std::vector<double> values;
    for (const Call& call : outcome.calls)
        values.push_back(call.value);
    EXPECT_EQ(values, (std::vector<double>{1.5, 2, 7, 8, -25, 0, 3, 2, 2, 3}));
}

// ASCII numbers in the forms a file may write them: each value is that of its whole token, in the
// declared type, also when block borders cut the tokens anywhere.
TEST(PlyRead, AsciiNumbersInEveryForm)
{
    const double inf = HUGE_VAL;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The type is spelled as in the header, the text is the token as written, and value is the
    // expected result widened to double. So "0.1" expects double(0.1f) as float but 0.1 as double,
    // and "-0" expects -0.0 as float but plain 0 as short, since integers have no negative zero.
    struct Case
    {
        const char* type;
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"float", "1.5e3", 1500},
        {"float", "1.5E3", 1500},
        {"float", "-2.5e-1", -0.25},
        {"float", "1e+2", 100},
        {"float", "+7", 7},
        {"float", "+.5", 0.5},
        {"float", ".25", 0.25},
        {"float", "5.", 5},
        {"float", "007.5", 7.5},
        {"float", "-0", -0.0},
        {"float", "0.1", double(0.1f)},
        {"float", "3.4028235e38", double(FLT_MAX)},
        {"float", "1e-45", double(std::numeric_limits<float>::denorm_min())},
        {"float", "inf", inf},
        {"float", "-inf", -inf},
        {"float", "+infinity", inf},
        {"float", "INF", inf},
        {"float", "nan", nan},
        {"float", "-nan", -nan},
        {"float", "NaN", nan},
        {"double", "0.1", 0.1},
        {"double", "-1.7976931348623157e308", -DBL_MAX},
        {"double", "4.9e-324", 4.9e-324},
        {"double", "+1E-300", 1e-300},
        {"double", "-inf", -inf},
        {"double", "nan", nan},
        {"int", "+42", 42},
        {"int", "-2147483648", -2147483648.0},
        {"int", "0007", 7},
        {"uint", "4294967295", 4294967295.0},
        {"uchar", "+255", 255},
        {"char", "-128", -128},
        {"short", "-0", 0},
    };
    std::string header = "ply\nformat ascii 1.0\nelement v 2\n";
    std::string line;
    // Header and data line grow in the same loop, so property p0 gets token 0, p1 token 1 and so
    // on. Cases can be added to the table without touching anything else.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        header += std::string("property ") + cases[i].type + " p" + std::to_string(i) + "\n";
        line += std::string(i ? " " : "") + cases[i].text;
    }
    // The same line serves both instances, which is why the checks expect twice the number of
    // cases and take the case as n modulo that number. The second copy also meets the block
    // borders at other places.
    const std::string bytes = header + "end_header\n" + line + "\n" + line + "\n";
    // The longest token, -1.7976931348623157e308, has 23 characters and so just fits into 24
    // bytes. A longer case would have to be weighed against the smallest block.
    for (std::size_t block : {0u, 24u, 31u, 64u}) {
        SCOPED_TRACE(block);
        Outcome outcome = parseMemory(bytes, block);
        ASSERT_TRUE(outcome.ok()) << (outcome.errors.empty() ? "" : outcome.errors.front());
        ASSERT_EQ(outcome.calls.size(), 2 * std::size(cases));
        for (std::size_t n = 0; n < outcome.calls.size(); ++n) {
            const Case& c = cases[n % std::size(cases)];
            const double value = outcome.calls[n].value;
            // NaN is unequal even to itself, so it is checked by kind and sign, leaving its other
            // bits open. All other values must match exactly, the sign of zero included.
            if (std::isnan(c.value))
                EXPECT_TRUE(std::isnan(value) && std::signbit(value) == std::signbit(c.value))
                    << c.text << ": " << value;
            else
                EXPECT_TRUE(sameBits(value, c.value)) << c.text << ": " << value;
        }
    }
}

// Decimal numbers of every length, exponent and rounding read exactly as std::from_chars reads
// them, bit for bit, into float and double properties: numbers halfway between two floats, long
// mantissas, large exponents, the shortest forms of random floats and random digit strings.
TEST(PlyRead, AsciiDecimalsReadAsFromCharsReadsThem)
{
    // The fixed seed gives the same tokens on every run, so a reported failure can be repeated.
    std::mt19937_64 random(7);
    // Gives a number from 0 to n - 1; n must be positive.
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Cases at the limits of the mantissa: 16777217 is 2^24 + 1, halfway between the floats
    // 16777216 and 16777218, and goes to the even one, 16777216. 9007199254740993 is 2^53 + 1 and
    // does the same for double.
    std::vector<std::string> tokens = {"16777217", "16777219", "33554434", "1.6777217e7",      "16777218", "0.1",
                                       "-0.0",     "1e22",     "1e23",     "9007199254740993", "1e-22",    "0e50"};
    while (tokens.size() < 60000) {
        // Tokens start with a minus or a digit or point, never with a plus: std::from_chars, which
        // supplies the expected values, does not accept a leading plus.
        std::string t = below(4) == 0 ? "-" : "";
        char text[64];
        if (below(6) == 0) {
            // The shortest decimal that reads as the double halfway between two floats: the decimal
            // itself lies a little above or below that double, and the float is on that side.
            const float f = std::ldexp(static_cast<float>(1 + below(1 << 23)), below(40) - 40);
            // f is positive, so 2 * f lies above it and nextafter gives the next larger float. The
            // midpoint is exact in double: for f = 1 it is 1 + 2^-24. A reader that rounded to
            // double first and then to float would see a perfect tie and lose the side on which
            // the decimal lies.
            const double half = (double(f) + double(std::nextafter(f, 2 * f))) / 2;
            t += std::string(text, std::to_chars(text, text + sizeof text, half).ptr);
        } else if (below(3) == 0) {
            // The shortest form of a float, as most writers give it.
            std::uint32_t bits = static_cast<std::uint32_t>(random());
            float f = 0.0f;
            std::memcpy(&f, &bits, sizeof f);
            // Random bits may form an infinity or a NaN, which are not decimals. Such a draw is
            // dropped and the while loop, which counts tokens and not rounds, draws again.
            if (!std::isfinite(f))
                continue;
            // Assigns instead of appending: the random bits carry their own sign, and a minus
            // chosen above would otherwise be doubled.
            t = std::string(text, std::to_chars(text, text + sizeof text, f).ptr);
        } else {
            const int digits = 1 + below(21);
            // Places the point anywhere from before the first digit to after the last. For the
            // digits 123, 0 gives .123, 2 gives 12.3, 3 gives 123. and 4 gives 123.
            const int point = below(digits + 2); // digits + 1: none
            for (int i = 0; i < digits; ++i) {
                if (i == point)
                    t += '.';
                t += static_cast<char>('0' + below(10));
            }
            // The loop ends at digits - 1, so a point behind the last digit has to be added here.
            if (point == digits)
                t += '.';
            if (below(2)) {
                const int e = below(61) - 30;
                t += below(2) ? "e" : "E";
                // The exponent runs from -30 to 30. std::to_string writes the minus itself, so
                // only the optional plus of a non-negative exponent is added.
                t += (e >= 0 && below(2) ? "+" : "") + std::to_string(e);
            }
        }
        tokens.push_back(t);
    }
    // Each token is written twice per line, once for the float and once for the double property,
    // so token i is reported by calls 2 * i and 2 * i + 1.
    std::string body;
    for (const std::string& t : tokens)
        body += t + " " + t + "\n";
    const std::string bytes = "ply\nformat ascii 1.0\nelement v " + std::to_string(tokens.size())
                              + "\nproperty float f\nproperty double d\nend_header\n" + body;
    Outcome outcome = parseMemory(bytes);
    ASSERT_TRUE(outcome.ok()) << (outcome.errors.empty() ? "" : outcome.errors.front());
    ASSERT_EQ(outcome.calls.size(), 2 * tokens.size());
    // Stops the comparison after ten differences, so that a general error does not print up to
    // 60000 lines.
    int wrong = 0;
    for (std::size_t i = 0; i < tokens.size() && wrong < 10; ++i) {
        const char* first = tokens[i].data();
        const char* last = first + tokens[i].size();
        float f = 0.0f;
        // from_chars leaves f unchanged when the number does not fit a float. The expected value
        // is then the double narrowed to float: 123456789012e30, about 1.2e41, is beyond FLT_MAX
        // and becomes infinity.
        if (std::from_chars(first, last, f).ec == std::errc::result_out_of_range) {
            double wide = 0.0;
            std::from_chars(first, last, wide);
            f = static_cast<float>(wide);
        }
        double d = 0.0;
        std::from_chars(first, last, d);
        const bool same = sameBits(outcome.calls[2 * i].value, f) && sameBits(outcome.calls[2 * i + 1].value, d);
        EXPECT_TRUE(same) << tokens[i] << ": " << outcome.calls[2 * i].value << " " << outcome.calls[2 * i + 1].value;
        wrong += same ? 0 : 1;
    }
}

// Files larger than the read buffer give the same values as an in-place parse, and so does
// copying the same bytes through small blocks that cut values, tokens and instances anywhere.
TEST(PlyRead, BlockBordersDoNotChangeTheValues)
{
    // Enough to pass the 1 MB asserted below: a binary instance takes 15 bytes plus 4 per list
    // item, 21 on average, which makes 1260000 bytes. Keep it a multiple of 4, as the expected
    // number of calls relies on that.
    const long instances = 60000;
    TempDir dir;
    for (Format format : allFormats) {
        SCOPED_TRACE(formatName(format));
        Builder file(format);
        file.element("vertex", instances)
            .property(PLY_DOUBLE, "x")
            .property(PLY_FLOAT, "y")
            .listProperty(PLY_UCHAR, PLY_UINT, "l")
            .property(PLY_SHORT, "s");
        for (long i = 0; i < instances; ++i) {
            file.value(PLY_DOUBLE, i * 1.0000001e-7).value(PLY_FLOAT, double(float(i) * 0.37f));
            file.value(PLY_UCHAR, i % 4);
            // The values stay above the int32 range but within uint32; the largest is just over
            // 4000060000.
            for (long k = 0; k < i % 4; ++k)
                file.value(PLY_UINT, 4000000000.0 + i + k);
            file.value(PLY_SHORT, i % 30000 - 15000).endInstance();
        }
        std::string bytes = file.bytes();
        ASSERT_GT(bytes.size(), 1u << 20);
        Outcome fromFile = parseFile(dir.write("big.ply", bytes));
        ASSERT_TRUE(fromFile.ok()) << (fromFile.errors.empty() ? "" : fromFile.errors.front());
        // x, y and s give 3 calls per instance. A list gives one call for its length and one per
        // item, so lengths 0 to 3 give 1 + 2 + 3 + 4 = 10 calls per four instances: 180000 +
        // 150000 = 330000 in all.
        EXPECT_EQ(fromFile.calls.size(), static_cast<std::size_t>(instances * 3 + instances / 4 * 10));
        const Call& last = fromFile.calls.back();
        EXPECT_EQ(last.instance, instances - 1);
        // The last call is property s of the last instance: 59999 % 30000 - 15000 = 14999.
        EXPECT_EQ(last.value, (instances - 1) % 30000 - 15000);
        // Binary instances are 15 to 27 bytes long, so a block of 40 holds no more than two, and
        // borders keep falling at different places within them.
        for (std::size_t block : {40u, 100u, 4099u}) {
            SCOPED_TRACE(block);
            Outcome blocks = parseMemory(bytes, block);
            ASSERT_TRUE(blocks.ok()) << (blocks.errors.empty() ? "" : blocks.errors.front());
            EXPECT_TRUE(blocks.calls == fromFile.calls);
        }
    }
}

// The single value in the body belongs to the third element, so a reader that consumed anything
// for the first two would not find 42.
TEST(PlyRead, EmptyAndPropertylessElements)
{
    for (Format format : allFormats) {
        SCOPED_TRACE(formatName(format));
        Builder file(format);
        file.element("none", 0).property(PLY_FLOAT, "x");
        file.element("bare", 1000000000000L); // no properties: nothing to read, however many
        file.element("v", 1).property(PLY_INT, "x");
        file.value(PLY_INT, 42).endInstance();
        Outcome outcome = parseMemory(file.bytes());
        ASSERT_TRUE(outcome.ok()) << (outcome.errors.empty() ? "" : outcome.errors.front());
        ASSERT_EQ(outcome.calls.size(), 1u);
        EXPECT_EQ(outcome.calls[0].element, "v");
        EXPECT_EQ(outcome.calls[0].value, 42);
    }
}

TEST(PlyRead, UsableFromC)
{
    // The list items add up to 10 + 20 + 5 = 35. The expected sum thus excludes the calls that
    // report the lengths 2 and 1, with which it would be 38.
    std::string bytes =
        Builder(Format::Ascii).element("face", 2).listProperty(PLY_UCHAR, PLY_INT, "l").bytes() + "2 10 20\n1 5\n";
    TempDir dir;
    double sum = 0.0;
    EXPECT_EQ(plySumFromC(dir.write("c.ply", bytes).c_str(), "face", "l", &sum), 1);
    EXPECT_EQ(sum, 35.0);
}

} // namespace
