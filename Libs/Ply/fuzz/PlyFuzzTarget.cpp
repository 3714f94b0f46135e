// Fuzz entry over the PLY parser. Every input is parsed twice: in place, and copied through a tiny
// block buffer as a file is read. The callbacks check what they are handed; whenever the buffered
// parse succeeds, the in-place one must succeed too with exactly the same values. Both parses are
// made again with every element that can be read as whole records read so: the records must hold
// exactly the values the read callbacks were handed, and the parse must succeed or fail alike.
#include "PlyDecode.h"
#include "PlyMemory.h"
#include "PlyParser.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Odd, so that values and tokens straddle the block borders in every position.
constexpr std::size_t smallBlock = 61;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

struct Trace
{
    std::uint64_t hash = 14695981039346656037ull;

    void mix(std::uint64_t value)
    {
        for (int i = 0; i < 8; ++i) {
            hash ^= (value >> (8 * i)) & 0xff;
            hash *= 1099511628211ull;
        }
    }
};

int checkAndRecord(p_ply_argument argument)
{
    void* pdata = nullptr;
    long idata = 0;
    require(ply_get_argument_user_data(argument, &pdata, &idata) == 1 && pdata);
    Trace& trace = *static_cast<Trace*>(pdata);

    p_ply_element element = nullptr;
    long instance = -2;
    require(ply_get_argument_element(argument, &element, &instance) == 1);
    long ninstances = -1;
    require(ply_get_element_info(element, nullptr, &ninstances) == 1);
    require(instance >= 0 && instance < ninstances);

    p_ply_property property = nullptr;
    long length = -2;
    long index = -2;
    require(ply_get_argument_property(argument, &property, &length, &index) == 1);
    e_ply_type type = PLY_LIST;
    const char* name = nullptr;
    require(ply_get_property_info(property, &name, &type, nullptr, nullptr) == 1 && name);
    double value = ply_get_argument_value(argument);
    if (type == PLY_LIST) {
        require(length >= 0 && index >= -1 && index < length);
        if (index == -1)
            require(value == static_cast<double>(length));
    } else {
        require(length == 1 && index == 0);
    }

    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    trace.mix(static_cast<std::uint64_t>(idata));
    trace.mix(static_cast<std::uint64_t>(instance));
    trace.mix(static_cast<std::uint64_t>(index));
    trace.mix(bits);
    return 1;
}

// What the records callback of one element needs to decode its records as the read callbacks see them.
struct RecordLayout
{
    Trace* trace = nullptr;
    long ninstances = 0;
    long next = 0; // the instance the next run must begin with
    bool swap = false;
    std::size_t size = 0;
    std::vector<Ply::Kind> kinds;
    std::vector<long> idata;      // each property's registration, as the read callbacks have it
    std::vector<bool> registered; // whether its read callback was registered (a name may hold a NUL)
};

// Mixes each value of each record into the trace as checkAndRecord does for a scalar.
int checkAndRecordRecords(const char* records, long first, long count, void* pdata, long)
{
    require(pdata != nullptr);
    RecordLayout& layout = *static_cast<RecordLayout*>(pdata);
    require(records && first == layout.next && count > 0 && first + count <= layout.ninstances);
    layout.next += count;
    for (long i = 0; i < count; ++i, records += layout.size) {
        const char* value = records;
        for (std::size_t k = 0; k < layout.kinds.size(); ++k) {
            const double decoded =
                layout.swap ? Ply::decode<true>(layout.kinds[k], value) : Ply::decode<false>(layout.kinds[k], value);
            value += Ply::sizeOf(layout.kinds[k]);
            if (!layout.registered[k])
                continue;
            std::uint64_t bits = 0;
            std::memcpy(&bits, &decoded, sizeof bits);
            layout.trace->mix(static_cast<std::uint64_t>(layout.idata[k]));
            layout.trace->mix(static_cast<std::uint64_t>(first + i));
            layout.trace->mix(0);
            layout.trace->mix(bits);
        }
        require(value == records + layout.size);
    }
    return 1;
}

void ignoreError(p_ply, const char* message)
{
    require(message && *message);
}

// Sets up the records callback of an element whose properties each have their own name (so that each
// has its own read callback to compare with); false when it is read value by value.
bool readAsRecords(p_ply ply, p_ply_element element, long elementIndex, const std::vector<bool>& registered,
                   Trace& trace, RecordLayout& layout)
{
    // An element sharing its name with another may have read callbacks registered for the other.
    const char* elementName = nullptr;
    require(ply_get_element_info(element, &elementName, &layout.ninstances) == 1);
    for (p_ply_element other = ply_get_next_element(ply, nullptr); other; other = ply_get_next_element(ply, other)) {
        const char* name = nullptr;
        ply_get_element_info(other, &name, nullptr);
        if (other != element && std::strcmp(name, elementName) == 0)
            return false;
    }
    std::vector<std::string> names;
    long propertyIndex = 0;
    for (p_ply_property property = ply_get_next_property(element, nullptr); property;
         property = ply_get_next_property(element, property), ++propertyIndex) {
        const char* name = nullptr;
        e_ply_type type = PLY_LIST;
        require(ply_get_property_info(property, &name, &type, nullptr, nullptr) == 1);
        for (const std::string& seen : names)
            if (seen == name)
                return false;
        names.emplace_back(name);
        if (type != PLY_LIST) {
            layout.kinds.push_back(Ply::kindOf(type));
            layout.size += Ply::sizeOf(layout.kinds.back());
        }
        layout.idata.push_back(elementIndex * 100000 + propertyIndex);
    }
    layout.registered = registered;
    e_ply_format format = PLY_FORMAT_ASCII;
    require(ply_get_format(ply, &format) == 1);
    layout.swap = Ply::needsSwap(format);
    layout.trace = &trace;
    const long recordSize = ply_set_records_cb(ply, elementName, checkAndRecordRecords, &layout, 0);
    if (recordSize == 0)
        return false;
    require(format != PLY_FORMAT_ASCII && layout.kinds.size() == layout.idata.size()
            && static_cast<std::size_t>(recordSize) == layout.size);
    return true;
}

// Parses the whole input, registering a callback on every property (and, byRecords, on every element
// that can be read as records); false when the parser failed.
bool parse(const std::uint8_t* data, std::size_t size, std::size_t block, bool byRecords, Trace& trace)
{
    p_ply ply = ply_open_memory(data, size, ignoreError, 0, nullptr, block);
    require(ply != nullptr);
    bool ok = ply_read_header(ply) == 1;
    if (ok) {
        for (const char* text = ply_get_next_comment(ply, nullptr); text; text = ply_get_next_comment(ply, text))
            trace.mix(std::strlen(text));
        for (const char* text = ply_get_next_obj_info(ply, nullptr); text; text = ply_get_next_obj_info(ply, text))
            trace.mix(std::strlen(text));
        std::deque<RecordLayout> layouts;
        long elementIndex = 0;
        for (p_ply_element element = ply_get_next_element(ply, nullptr); element;
             element = ply_get_next_element(ply, element), ++elementIndex) {
            const char* elementName = nullptr;
            long ninstances = -1;
            require(ply_get_element_info(element, &elementName, &ninstances) == 1 && ninstances >= 0);
            long propertyIndex = 0;
            std::vector<bool> registered;
            for (p_ply_property property = ply_get_next_property(element, nullptr); property;
                 property = ply_get_next_property(element, property), ++propertyIndex) {
                const char* propertyName = nullptr;
                require(ply_get_property_info(property, &propertyName, nullptr, nullptr, nullptr) == 1);
                long count = ply_set_read_cb(ply, elementName, propertyName, checkAndRecord, &trace,
                                             elementIndex * 100000 + propertyIndex);
                require(count >= 0);
                registered.push_back(count > 0 || ninstances == 0);
            }
            if (byRecords) {
                layouts.emplace_back();
                if (!readAsRecords(ply, element, elementIndex, registered, trace, layouts.back()))
                    layouts.pop_back();
            }
        }
        ok = ply_read(ply) == 1;
        for (const RecordLayout& layout : layouts)
            require(!ok || layout.next == layout.ninstances);
        require(ply_read(ply) == 0);
    }
    require(ply_close(ply) == 1);
    trace.mix(ok);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Trace byValue[2];
    bool byValueOk[2] = {};
    for (bool byRecords : {false, true}) {
        Trace inPlace;
        Trace buffered;
        const bool inPlaceOk = parse(data, size, 0, byRecords, inPlace);
        const bool bufferedOk = parse(data, size, smallBlock, byRecords, buffered);
        // The small buffer only adds limits (line and token length), so its success implies the other's.
        if (bufferedOk)
            require(inPlaceOk && inPlace.hash == buffered.hash);
        if (!byRecords) {
            byValue[0] = inPlace;
            byValue[1] = buffered;
            byValueOk[0] = inPlaceOk;
            byValueOk[1] = bufferedOk;
            continue;
        }
        // Records hold the values the read callbacks are handed, and end where they end.
        require(inPlaceOk == byValueOk[0] && inPlace.hash == byValue[0].hash);
        require(bufferedOk == byValueOk[1] && buffered.hash == byValue[1].hash);
    }
    return 0;
}
