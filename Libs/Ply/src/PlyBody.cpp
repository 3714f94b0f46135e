// Reads the body element by element and hands every value to its property's read callback, or
// runs of whole instances to the element's records callback.
#include "PlyDecode.h"
#include "PlyHandle.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Ply {

namespace {

// An ASCII number longer than this is not a number.
constexpr std::size_t maxTokenLength = 4096;

// A blank: ' ', or '\t', '\n', '\v', '\f', '\r' (9 to 13).
inline bool isSpace(char c)
{
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

inline unsigned digitOf(char c)
{
    return static_cast<unsigned char>(c - '0');
}

// The powers of ten a double holds exactly.
constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The decimal numbers files mostly hold ("-12.375", "6.02e23" and the like) by a short path: at most
// 19 digits that make an integer m of at most 2^53, and an exponent e of at most 22 either way. m
// and 10^|e| are then exact doubles, so one division or multiplication gives the double nearest the
// number, as std::from_chars does. That double rounds on to the float nearest the number unless it
// lies exactly halfway between two floats; such numbers, and every other form (more digits, larger
// exponents, inf, nan), are left to std::from_chars. False when the short path does not apply.
template <class T>
bool parseDecimal(const char* begin, const char* end, T& value, const char*& stop)
{
    const char* p = begin;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    std::uint64_t mantissa = 0;
    const char* digits = p;
    while (p < end && digitOf(*p) <= 9)
        mantissa = mantissa * 10 + digitOf(*p++);
    std::ptrdiff_t count = p - digits;
    int exponent = 0;
    if (p < end && *p == '.') {
        const char* fraction = ++p;
        while (p < end && digitOf(*p) <= 9)
            mantissa = mantissa * 10 + digitOf(*p++);
        exponent = -static_cast<int>(p - fraction);
        count += p - fraction;
    }
    if (count == 0 || count > 19)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool negativeExponent = q < end && *q == '-';
        if (q < end && (*q == '-' || *q == '+'))
            ++q;
        const char* exponentDigits = q;
        int given = 0;
        while (q < end && digitOf(*q) <= 9 && q - exponentDigits < 4)
            given = given * 10 + static_cast<int>(digitOf(*q++));
        if (q == exponentDigits || (q < end && digitOf(*q) <= 9))
            return false;
        exponent += negativeExponent ? -given : given;
        p = q;
    }
    if (mantissa > (std::uint64_t(1) << 53) || exponent < -22 || exponent > 22)
        return false;
    double number = static_cast<double>(mantissa);
    number = exponent < 0 ? number / exactPowersOfTen[-exponent] : number * exactPowersOfTen[exponent];
    if constexpr (std::is_same_v<T, float>) {
        // Every such number is 0 or a normal float: the 29 bits a float drops are exactly 1 and
        // 28 zeros only halfway between two floats.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        constexpr std::uint64_t dropped = (std::uint64_t(1) << 29) - 1;
        if ((bits & dropped) == (std::uint64_t(1) << 28))
            return false;
    }
    value = static_cast<T>(negative ? -number : number);
    stop = p;
    return true;
}

bool inRange(Kind kind, long long value)
{
    switch (kind) {
    case Kind::Int8:
        return value >= -128 && value <= 127;
    case Kind::UInt8:
        return value >= 0 && value <= 255;
    case Kind::Int16:
        return value >= -32768 && value <= 32767;
    case Kind::UInt16:
        return value >= 0 && value <= 65535;
    case Kind::Int32:
        return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
    case Kind::UInt32:
        return value >= 0 && value <= std::numeric_limits<std::uint32_t>::max();
    default:
        return true;
    }
}

// Parses the number at the front of [begin, end) as a value of the given kind; stop is where the
// number ends. False when no such number begins there.
bool parseNumber(Kind kind, const char* begin, const char* end, double& value, const char*& stop)
{
    if (end - begin > 1 && *begin == '+' && begin[1] != '-' && begin[1] != '+')
        ++begin;
    if (isInteger(kind)) {
        long long number = 0;
        auto result = std::from_chars(begin, end, number);
        if (result.ec != std::errc() || !inRange(kind, number))
            return false;
        value = static_cast<double>(number);
        stop = result.ptr;
        return true;
    }
    if (kind == Kind::Float32) {
        float number = 0.0f;
        if (parseDecimal(begin, end, number, stop)) {
            value = number;
            return true;
        }
        auto result = std::from_chars(begin, end, number);
        if (result.ec == std::errc::result_out_of_range) {
            // Beyond float's range: round through double to infinity or zero as a cast would.
            double wide = 0.0;
            auto again = std::from_chars(begin, end, wide);
            if (again.ec != std::errc() || again.ptr != result.ptr)
                return false;
            number = static_cast<float>(wide);
        } else if (result.ec != std::errc()) {
            return false;
        }
        value = number;
        stop = result.ptr;
        return true;
    }
    if (parseDecimal(begin, end, value, stop))
        return true;
    auto result = std::from_chars(begin, end, value);
    stop = result.ptr;
    return result.ec == std::errc();
}

// One property of an element as the body loops see it.
struct Step
{
    t_ply_property_* property;
    bool list;
    Kind kind;        // the scalar's kind, or the kind of a list's values
    Kind lengthKind;  // the kind of a list's length
    std::size_t size; // bytes of one value in binary
    std::size_t lengthSize;
};

// Consecutive scalar properties of one kind in an instance of fixed size: their values are
// decoded in one loop, without a switch per value.
struct Run
{
    Kind kind;
    std::size_t first;
    std::size_t count;
};

class BodyReader
{
public:
    explicit BodyReader(t_ply_& ply)
        : ply(ply)
        , source(ply.source)
        , argument(ply.argument)
    {}

    bool read()
    {
        for (t_ply_element_& element : ply.elements) {
            // An element without properties has nothing to read, however many instances it has.
            if (element.properties.empty())
                continue;
            prepare(element);
            bool ok = false;
            if (ply.format == PLY_FORMAT_ASCII)
                ok = readAscii(element);
            else
                ok = needsSwap(ply.format) ? readBinary<true>(element) : readBinary<false>(element);
            if (!ok)
                return false;
        }
        return true;
    }

private:
    void prepare(t_ply_element_& element)
    {
        steps.clear();
        anyCallback = element.recordsCb != nullptr;
        for (t_ply_property_& property : element.properties) {
            Step step;
            step.property = &property;
            step.list = property.type == PLY_LIST;
            step.kind = kindOf(step.list ? property.valueType : property.type);
            step.lengthKind = kindOf(property.lengthType);
            step.size = sizeOf(step.kind);
            step.lengthSize = sizeOf(step.lengthKind);
            steps.push_back(step);
            anyCallback = anyCallback || property.readCb;
        }
        // Instances too large for the buffer are read property by property.
        fixedSize = fixedRecordSize(ply, element);
        runs.clear();
        for (std::size_t i = 0; fixedSize && i < steps.size(); ++i) {
            if (runs.empty() || runs.back().kind != steps[i].kind)
                runs.push_back({steps[i].kind, i, 0});
            ++runs.back().count;
        }
        argument = t_ply_argument_();
        argument.element = &element;
    }

    bool call(t_ply_property_& property, long length, long index, double value)
    {
        argument.property = &property;
        argument.length = length;
        argument.value_index = index;
        argument.value = value;
        argument.pdata = property.pdata;
        argument.idata = property.idata;
        if (property.readCb(&argument))
            return true;
        return fail(property, "reading stopped by the read callback");
    }

    bool fail(const t_ply_property_& property, const std::string& message)
    {
        return failAt(", property " + quoted(property.name), message);
    }

    // where: what follows the element and the instance in the message.
    bool failAt(const std::string& where, const std::string& message)
    {
        ply.error("element " + quoted(argument.element->name) + ", instance " + std::to_string(argument.instance_index)
                  + where + ": " + message);
        return false;
    }

    bool truncated(const t_ply_property_& property)
    {
        if (!source.readError().empty())
            return fail(property, "cannot read the file: " + source.readError());
        return fail(property, "the file ends early");
    }

    bool skip(std::uint64_t bytes)
    {
        while (bytes > 0) {
            if (source.available() == 0 && !source.fill(1))
                return false;
            std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, source.available()));
            source.cur += step;
            bytes -= step;
        }
        return true;
    }

    // A list length from the file, refused when negative or longer than the rest of the file.
    bool checkLength(const t_ply_property_& property, double length, std::size_t valueSize)
    {
        // Most lists lie in the buffer already: no need to work out the rest of the file.
        if (length >= 0 && length * static_cast<double>(valueSize) <= static_cast<double>(source.available()))
            return true;
        if (length < 0)
            return fail(property, "negative list length " + std::to_string(static_cast<long long>(length)));
        if (length > static_cast<double>(source.remaining() / valueSize))
            return fail(property, "list length " + std::to_string(static_cast<long long>(length))
                                      + " exceeds the rest of the file");
        return true;
    }

    // Hands the instances to the records callback in runs: as many whole instances as the buffer holds.
    bool readRecords(t_ply_element_& element)
    {
        const long count = element.ninstances;
        for (long i = 0; i < count;) {
            argument.instance_index = i;
            if (!source.fill(fixedSize))
                return truncated(*steps.front().property);
            const long run = static_cast<long>(
                std::min<std::size_t>(source.available() / fixedSize, static_cast<std::size_t>(count - i)));
            if (!element.recordsCb(source.cur, i, run, element.recordsPdata, element.recordsIdata))
                return failAt("", "reading stopped by the records callback");
            source.cur += static_cast<std::size_t>(run) * fixedSize;
            i += run;
        }
        return true;
    }

    template <bool Swap>
    bool readBinary(t_ply_element_& element)
    {
        const long count = element.ninstances;
        if (fixedSize && element.recordsCb)
            return readRecords(element);
        if (fixedSize && !anyCallback) {
            if (skip(static_cast<std::uint64_t>(count) * fixedSize))
                return true;
            argument.instance_index = count;
            return truncated(*steps.front().property);
        }
        for (long i = 0; i < count; ++i) {
            argument.instance_index = i;
            if (fixedSize) {
                if (!source.fill(fixedSize))
                    return truncated(*steps.front().property);
                const char* p = source.cur;
                argument.length = 1;
                argument.value_index = 0;
                for (const Run& run : runs)
                    if (!callRun<Swap>(run, p))
                        return false;
                source.cur = p;
                continue;
            }
            for (const Step& step : steps)
                if (!readBinaryProperty<Swap>(step))
                    return false;
        }
        return true;
    }

    // The scalar values of one run, p moving past them; length and value index are set by the caller.
    template <Kind K, bool Swap>
    bool callRunOf(const Run& run, const char*& p)
    {
        constexpr std::size_t size = sizeOf(K);
        const Step* step = &steps[run.first];
        for (std::size_t i = 0; i < run.count; ++i, ++step, p += size) {
            t_ply_property_& property = *step->property;
            if (!property.readCb)
                continue;
            argument.property = &property;
            argument.value = decodeAs<K, Swap>(p);
            argument.pdata = property.pdata;
            argument.idata = property.idata;
            if (!property.readCb(&argument))
                return fail(property, "reading stopped by the read callback");
        }
        return true;
    }

    template <bool Swap>
    bool callRun(const Run& run, const char*& p)
    {
        return visitKind(run.kind, [&](auto k) { return callRunOf<decltype(k)::value, Swap>(run, p); });
    }

    // The n values of a list that lies in the buffer from cur on, cur moving past them.
    template <Kind K, bool Swap>
    bool callListOf(t_ply_property_& property, long n)
    {
        constexpr std::size_t size = sizeOf(K);
        for (long k = 0; k < n; ++k, source.cur += size) {
            argument.property = &property;
            argument.length = n;
            argument.value_index = k;
            argument.value = decodeAs<K, Swap>(source.cur);
            argument.pdata = property.pdata;
            argument.idata = property.idata;
            if (!property.readCb(&argument))
                return fail(property, "reading stopped by the read callback");
        }
        return true;
    }

    template <bool Swap>
    bool callList(const Step& step, long n)
    {
        return visitKind(step.kind, [&](auto k) { return callListOf<decltype(k)::value, Swap>(*step.property, n); });
    }

    template <bool Swap>
    bool readBinaryProperty(const Step& step)
    {
        t_ply_property_& property = *step.property;
        if (!step.list) {
            if (!source.fill(step.size))
                return truncated(property);
            if (property.readCb && !call(property, 1, 0, decode<Swap>(step.kind, source.cur)))
                return false;
            source.cur += step.size;
            return true;
        }
        if (!source.fill(step.lengthSize))
            return truncated(property);
        double length = decode<Swap>(step.lengthKind, source.cur);
        source.cur += step.lengthSize;
        if (!checkLength(property, length, step.size))
            return false;
        const long n = static_cast<long>(length);
        if (!property.readCb)
            return skip(static_cast<std::uint64_t>(n) * step.size) || truncated(property);
        if (!call(property, n, -1, length))
            return false;
        if (static_cast<std::size_t>(n) * step.size <= source.available())
            return callList<Swap>(step, n); // the whole list lies in the buffer already
        for (long k = 0; k < n; ++k) {
            if (!source.fill(step.size))
                return truncated(property);
            if (!call(property, n, k, decode<Swap>(step.kind, source.cur)))
                return false;
            source.cur += step.size;
        }
        return true;
    }

    // The next blank-separated token as a number of the given kind. The number is parsed where it
    // lies in the buffer, which holds the longest token allowed (and the blank after it) whenever
    // the file does: a token is scanned once, by the number parser.
    bool readAsciiValue(const t_ply_property_& property, Kind kind, double& value)
    {
        for (;;) {
            while (source.cur < source.end && isSpace(*source.cur))
                ++source.cur;
            if (source.cur < source.end)
                break;
            if (!source.fill(1))
                return truncated(property);
        }
        const std::size_t limit = std::min(maxTokenLength, source.capacity() - 1);
        if (source.available() <= limit)
            source.fill(limit + 1); // fewer bytes remain only at the end of the file
        const char* begin = source.cur;
        const char* end = source.end;
        const char* stop = begin;
        if (parseNumber(kind, begin, end, value, stop) && (stop == end || isSpace(*stop))
            && static_cast<std::size_t>(stop - begin) <= limit) {
            source.cur = stop;
            return true;
        }
        const char* tokenEnd = begin;
        while (tokenEnd < end && !isSpace(*tokenEnd))
            ++tokenEnd;
        return fail(property, "malformed value " + quoted(std::string_view(begin, tokenEnd - begin)));
    }

    bool readAscii(t_ply_element_& element)
    {
        const long count = element.ninstances;
        for (long i = 0; i < count; ++i) {
            argument.instance_index = i;
            for (const Step& step : steps) {
                t_ply_property_& property = *step.property;
                double value = 0.0;
                if (!step.list) {
                    if (!readAsciiValue(property, step.kind, value)
                        || (property.readCb && !call(property, 1, 0, value)))
                        return false;
                    continue;
                }
                double length = 0.0;
                // Every value takes at least one character.
                if (!readAsciiValue(property, step.lengthKind, length) || !checkLength(property, length, 1))
                    return false;
                const long n = static_cast<long>(length);
                if (property.readCb && !call(property, n, -1, length))
                    return false;
                for (long k = 0; k < n; ++k) {
                    if (!readAsciiValue(property, step.kind, value)
                        || (property.readCb && !call(property, n, k, value)))
                        return false;
                }
            }
        }
        return true;
    }

    t_ply_& ply;
    Source& source;
    t_ply_argument_& argument;
    std::vector<Step> steps;
    std::vector<Run> runs;
    std::size_t fixedSize = 0;
    bool anyCallback = false;
};

} // namespace

bool readBody(t_ply_& ply)
{
    return BodyReader(ply).read();
}

std::size_t fixedRecordSize(const t_ply_& ply, const t_ply_element_& element)
{
    if (ply.format == PLY_FORMAT_ASCII)
        return 0;
    std::size_t size = 0;
    for (const t_ply_property_& property : element.properties) {
        if (property.type == PLY_LIST)
            return 0;
        size += sizeOf(kindOf(property.type));
    }
    return size <= ply.source.capacity() / 2 ? size : 0;
}

} // namespace Ply
