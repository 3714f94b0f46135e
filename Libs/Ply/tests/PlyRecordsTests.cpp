// Reading elements as whole records: the records hold exactly the values the read callbacks are
// handed, in runs that cover every instance once, across block borders; elements that cannot be
// read so keep their read callbacks; a stop or a short body fails with the instance named.
#include "PlyDecode.h"
#include "PlyMemory.h"
#include "PlyTestFiles.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace PlyTest;

namespace {

// What a records callback was handed: the runs and their bytes.
struct Runs
{
    long recordSize = 0;
    std::vector<std::pair<long, long>> runs; // first instance and count
    std::string bytes;
    long stopAfter = -1; // runs to take before the callback returns 0
};

int collectRuns(const char* records, long first, long count, void* pdata, long)
{
    Runs& runs = *static_cast<Runs*>(pdata);
    runs.runs.emplace_back(first, count);
    runs.bytes.append(records, static_cast<std::size_t>(count * runs.recordSize));
    return runs.stopAfter < 0 || static_cast<long>(runs.runs.size()) < runs.stopAfter ? 1 : 0;
}

// Opens bytes from memory and reads the header, errors into outcome.
p_ply openHeader(const std::string& bytes, Outcome& outcome, std::size_t blockSize = 0)
{
    p_ply ply = ply_open_memory(bytes.data(), bytes.size(), collectError, 0, &outcome, blockSize);
    EXPECT_EQ(ply_read_header(ply), 1);
    return ply;
}

// Registers collectRuns for element and reads the body; the record size registration gave.
long readRecords(p_ply ply, const char* element, Runs& runs, Outcome& outcome)
{
    runs.recordSize = ply_set_records_cb(ply, element, collectRuns, &runs, 0);
    outcome.body = ply_read(ply) == 1;
    ply_close(ply);
    return runs.recordSize;
}

// Instance i of property k: extremes of the type's range, NaN and infinities among them.
double sample(e_ply_type type, long i, std::size_t k)
{
    const Ply::Kind kind = Ply::kindOf(type);
    const long n = i + static_cast<long>(k);
    switch (kind) {
    case Ply::Kind::Int8:
        return n % 3 == 0 ? -128 : n % 3 == 1 ? 127 : -(n % 100);
    case Ply::Kind::UInt8:
        return n % 2 ? 255 : n % 256;
    case Ply::Kind::Int16:
        return n % 3 == 0 ? -32768 : n % 3 == 1 ? 32767 : -(n % 1000);
    case Ply::Kind::UInt16:
        return n % 2 ? 65535 : n % 60000;
    case Ply::Kind::Int32:
        return n % 3 == 0 ? -2147483648.0 : n % 3 == 1 ? 2147483647.0 : -n;
    case Ply::Kind::UInt32:
        return n % 2 ? 4294967295.0 : n;
    case Ply::Kind::Float32: {
        const double values[] = {double(FLT_MAX), double(-0.0f), HUGE_VAL, std::nan(""), double(1e-40f), 0.1 * n};
        return double(float(values[n % 6]));
    }
    case Ply::Kind::Float64: {
        const double values[] = {DBL_MAX, -0.0, -HUGE_VAL, std::nan(""), 4.9e-324, 0.1 * n};
        return values[n % 6];
    }
    }
    return 0.0;
}

// An element "v" with a property of every scalar type name, then an element "f" with a list.
std::string everyType(Format format, long instances)
{
    Builder file(format);
    file.element("v", instances);
    for (e_ply_type type : everyScalarType)
        file.property(type, std::string("p_") + typeName(type));
    file.element("f", 2).listProperty(PLY_UCHAR, PLY_INT, "l");
    for (long i = 0; i < instances; ++i) {
        for (std::size_t k = 0; k < everyScalarType.size(); ++k)
            file.value(everyScalarType[k], sample(everyScalarType[k], i, k));
        file.endInstance();
    }
    file.value(PLY_UCHAR, 2).value(PLY_INT, 7).value(PLY_INT, -7).endInstance();
    file.value(PLY_UCHAR, 0).endInstance();
    return file.bytes();
}

// The records decode, property by property at their offsets, to the values the read callbacks are
// handed, in both byte orders; the runs cover the instances in order, however the blocks cut them.
TEST(PlyRecords, HoldTheValuesTheReadCallbacksAreHanded)
{
    const long instances = 30000; // more than a read buffer of 1 MB
    for (Format format : {Format::BinaryLittleEndian, Format::BinaryBigEndian}) {
        SCOPED_TRACE(formatName(format));
        const std::string bytes = everyType(format, instances);
        const Outcome byValue = parseMemory(bytes);
        ASSERT_TRUE(byValue.ok());
        const bool swap = Ply::needsSwap(format == Format::BinaryBigEndian ? PLY_FORMAT_BINARY_BIG_ENDIAN
                                                                           : PLY_FORMAT_BINARY_LITTLE_ENDIAN);
        TempDir dir;
        const std::filesystem::path path = dir.write("types.ply", bytes);
        // In place, through blocks of two records and of an odd size, and from the file.
        const std::size_t fromFile = 1;
        for (std::size_t block : {std::size_t(0), std::size_t(104), std::size_t(4099), fromFile}) {
            SCOPED_TRACE(block);
            Outcome outcome;
            p_ply ply = block == fromFile
                            ? ply_open(path.c_str(), collectError, 0, &outcome)
                            : ply_open_memory(bytes.data(), bytes.size(), collectError, 0, &outcome, block);
            ASSERT_EQ(ply_read_header(ply), 1);
            // The list element keeps its read callback.
            ply_set_read_cb(ply, "f", "l", recordCall, &outcome, 99);
            Runs runs;
            const long size = readRecords(ply, "v", runs, outcome);
            ASSERT_TRUE(outcome.body) << (outcome.errors.empty() ? "" : outcome.errors.front());
            ASSERT_EQ(size, 52);
            ASSERT_EQ(runs.bytes.size(), static_cast<std::size_t>(instances * size));
            long next = 0;
            for (const auto& [first, count] : runs.runs) {
                EXPECT_EQ(first, next);
                EXPECT_GT(count, 0);
                next = first + count;
            }
            EXPECT_EQ(next, instances);
            EXPECT_EQ(runs.runs.size() > 1, block != 0);

            // The scalar calls of the parse by value come first, in file order.
            const char* p = runs.bytes.data();
            std::size_t call = 0;
            for (long i = 0; i < instances; ++i) {
                for (e_ply_type type : everyScalarType) {
                    const Ply::Kind kind = Ply::kindOf(type);
                    const double value = swap ? Ply::decode<true>(kind, p) : Ply::decode<false>(kind, p);
                    p += Ply::sizeOf(kind);
                    const double expected = byValue.calls[call++].value;
                    if (!sameBits(value, expected)) {
                        ADD_FAILURE() << "instance " << i << ", " << typeName(type) << ": " << value
                                      << " != " << expected;
                        return;
                    }
                }
            }
            std::vector<Call> lists(byValue.calls.begin() + static_cast<long>(call), byValue.calls.end());
            for (Call& c : lists)
                c.idata = 99;
            EXPECT_EQ(outcome.calls, lists);
        }
    }
}

TEST(PlyRecords, ElementsThatCannotBeReadAsRecordsKeepTheirReadCallbacks)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::size_t blockSize;
    };
    const std::string points = "element v 2\nproperty float x\nproperty uchar r\n";
    std::string wide;
    for (int k = 0; k < 40; ++k)
        wide += "property double d" + std::to_string(k) + "\n";
    const Case cases[] = {
        {"ascii", "ply\nformat ascii 1.0\n" + points + "end_header\n1 2\n3 4\n", 0},
        {"a list",
         "ply\nformat binary_little_endian 1.0\n" + points + "property list uchar int l\nend_header\n"
             + std::string(2 * 6, '\0'),
         0},
        {"records larger than half the buffer",
         "ply\nformat binary_little_endian 1.0\n" + points + wide + "end_header\n" + std::string(2 * 325, '\0'), 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome outcome;
        p_ply ply = openHeader(c.bytes, outcome, c.blockSize);
        EXPECT_EQ(ply_set_read_cb(ply, "v", "x", recordCall, &outcome, 0), 2);
        Runs runs;
        EXPECT_EQ(readRecords(ply, "v", runs, outcome), 0);
        EXPECT_TRUE(outcome.body) << (outcome.errors.empty() ? "" : outcome.errors.front());
        EXPECT_TRUE(runs.runs.empty());
        EXPECT_EQ(outcome.calls.size(), 2u);
    }

    // No such element, no properties, a null callback (which gives the element back), the wrong stage.
    const std::string bytes =
        "ply\nformat binary_big_endian 1.0\nelement bare 3\n" + points + "end_header\n" + std::string(2 * 5, '\x01');
    Outcome outcome;
    Runs runs;
    p_ply ply = ply_open_memory(bytes.data(), bytes.size(), collectError, 0, &outcome);
    EXPECT_EQ(ply_set_records_cb(ply, "v", collectRuns, &runs, 5), 0); // before the header
    e_ply_format format = PLY_FORMAT_ASCII;
    EXPECT_EQ(ply_get_format(ply, &format), 0);
    ASSERT_EQ(ply_read_header(ply), 1);
    EXPECT_EQ(ply_get_format(ply, &format), 1);
    EXPECT_EQ(format, PLY_FORMAT_BINARY_BIG_ENDIAN);
    EXPECT_EQ(ply_set_records_cb(ply, "w", collectRuns, &runs, 5), 0);
    EXPECT_EQ(ply_set_records_cb(ply, "bare", collectRuns, &runs, 5), 0);
    EXPECT_EQ(ply_set_records_cb(nullptr, "v", collectRuns, &runs, 5), 0);
    EXPECT_EQ(ply_set_records_cb(ply, "v", collectRuns, &runs, 5), 5);
    EXPECT_EQ(ply_set_records_cb(ply, "v", nullptr, &runs, 5), 0);
    ply_set_read_cb(ply, "v", "r", recordCall, &outcome, 0);
    EXPECT_EQ(ply_read(ply), 1);
    EXPECT_EQ(ply_set_records_cb(ply, "v", collectRuns, &runs, 5), 0); // after the body
    ply_close(ply);
    EXPECT_TRUE(runs.runs.empty());
    ASSERT_EQ(outcome.calls.size(), 2u);
    EXPECT_EQ(outcome.calls[1].value, 1.0);
}

TEST(PlyRecords, AStopOrAShortBodyFailsAtItsInstance)
{
    // A records callback that returns 0 stops the read at the first instance of its run.
    const std::string bytes = everyType(Format::BinaryLittleEndian, 10);
    Outcome stopped;
    Runs runs;
    runs.stopAfter = 2;
    p_ply ply = openHeader(bytes, stopped, 4 * 52);
    readRecords(ply, "v", runs, stopped);
    EXPECT_FALSE(stopped.body);
    ASSERT_EQ(runs.runs.size(), 2u);
    ASSERT_EQ(stopped.errors.size(), 1u);
    const std::string where = "instance " + std::to_string(runs.runs[1].first);
    EXPECT_NE(stopped.errors[0].find(where), std::string::npos) << stopped.errors[0];
    EXPECT_NE(stopped.errors[0].find("stopped by the records callback"), std::string::npos) << stopped.errors[0];

    // A list longer than its smallest size leaves too few bytes for the records after it: the
    // records before the cut are handed over, the cut instance is named.
    const std::string cut = "ply\nformat binary_little_endian 1.0\nelement f 1\nproperty list uchar int l\n"
                            "element v 2\nproperty float x\nend_header\n\x03"
                            + std::string(12, '\0') + std::string(4, '\x01');
    Outcome outcome;
    Runs shortRuns;
    readRecords(openHeader(cut, outcome), "v", shortRuns, outcome);
    EXPECT_FALSE(outcome.body);
    EXPECT_EQ(shortRuns.runs, (std::vector<std::pair<long, long>>{{0, 1}}));
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_NE(outcome.errors[0].find("instance 1, property 'x': the file ends early"), std::string::npos)
        << outcome.errors[0];
}

} // namespace
