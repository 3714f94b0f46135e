// Fuzz entry over the PLY parser. Every input is parsed twice: in place, and copied through a tiny
// block buffer as a file is read. The callbacks check what they are handed; whenever the buffered
// parse succeeds, the in-place one must succeed too with exactly the same values.
#include "PlyMemory.h"
#include "PlyParser.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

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

void ignoreError(p_ply, const char* message)
{
    require(message && *message);
}

// Parses the whole input, registering a callback on every property; false when the parser failed.
bool parse(const std::uint8_t* data, std::size_t size, std::size_t block, Trace& trace)
{
    p_ply ply = ply_open_memory(data, size, ignoreError, 0, nullptr, block);
    require(ply != nullptr);
    bool ok = ply_read_header(ply) == 1;
    if (ok) {
        for (const char* text = ply_get_next_comment(ply, nullptr); text; text = ply_get_next_comment(ply, text))
            trace.mix(std::strlen(text));
        for (const char* text = ply_get_next_obj_info(ply, nullptr); text; text = ply_get_next_obj_info(ply, text))
            trace.mix(std::strlen(text));
        long elementIndex = 0;
        for (p_ply_element element = ply_get_next_element(ply, nullptr); element;
             element = ply_get_next_element(ply, element), ++elementIndex) {
            const char* elementName = nullptr;
            long ninstances = -1;
            require(ply_get_element_info(element, &elementName, &ninstances) == 1 && ninstances >= 0);
            long propertyIndex = 0;
            for (p_ply_property property = ply_get_next_property(element, nullptr); property;
                 property = ply_get_next_property(element, property), ++propertyIndex) {
                const char* propertyName = nullptr;
                require(ply_get_property_info(property, &propertyName, nullptr, nullptr, nullptr) == 1);
                long count = ply_set_read_cb(ply, elementName, propertyName, checkAndRecord, &trace,
                                             elementIndex * 100000 + propertyIndex);
                require(count >= 0);
            }
        }
        ok = ply_read(ply) == 1;
        require(ply_read(ply) == 0);
    }
    require(ply_close(ply) == 1);
    trace.mix(ok);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Trace inPlace;
    Trace buffered;
    bool inPlaceOk = parse(data, size, 0, inPlace);
    bool bufferedOk = parse(data, size, smallBlock, buffered);
    // The small buffer only adds limits (line and token length), so its success implies the other's.
    if (bufferedOk)
        require(inPlaceOk && inPlace.hash == buffered.hash);
    return 0;
}
