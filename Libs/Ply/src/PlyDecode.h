// Decoding one binary value of a PLY scalar type, for the body reader and for callers that take
// whole records (ply_set_records_cb) and decode them themselves.
#pragma once

#include "PlyParser.h"
#include "PlyTypes.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Ply {

constexpr bool hostIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// Whether the values of a binary body must be byte-swapped on this machine.
constexpr bool needsSwap(e_ply_format format)
{
    return format == PLY_FORMAT_BINARY_BIG_ENDIAN ? !hostIsBigEndian : hostIsBigEndian;
}

template <typename T>
T load(const char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <bool Swap>
inline std::uint16_t load16(const char* p)
{
    std::uint16_t u = load<std::uint16_t>(p);
    return Swap ? __builtin_bswap16(u) : u;
}

template <bool Swap>
inline std::uint32_t load32(const char* p)
{
    std::uint32_t u = load<std::uint32_t>(p);
    return Swap ? __builtin_bswap32(u) : u;
}

template <bool Swap>
inline std::uint64_t load64(const char* p)
{
    std::uint64_t u = load<std::uint64_t>(p);
    return Swap ? __builtin_bswap64(u) : u;
}

// The bytes of one value of kind K at p as a double (every value of every kind is exact in one);
// Swap when the file's byte order is not the machine's.
template <Kind K, bool Swap>
inline double decodeAs(const char* p)
{
    if constexpr (K == Kind::Int8) {
        return static_cast<std::int8_t>(*p);
    } else if constexpr (K == Kind::UInt8) {
        return static_cast<std::uint8_t>(*p);
    } else if constexpr (K == Kind::Int16) {
        return static_cast<std::int16_t>(load16<Swap>(p));
    } else if constexpr (K == Kind::UInt16) {
        return load16<Swap>(p);
    } else if constexpr (K == Kind::Int32) {
        return static_cast<std::int32_t>(load32<Swap>(p));
    } else if constexpr (K == Kind::UInt32) {
        return load32<Swap>(p);
    } else if constexpr (K == Kind::Float32) {
        std::uint32_t bits = load32<Swap>(p);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    } else {
        std::uint64_t bits = load64<Swap>(p);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
}

// Calls visit with std::integral_constant<Kind, kind>: code made for each kind, chosen at run time.
template <class Visit>
decltype(auto) visitKind(Kind kind, Visit&& visit)
{
    switch (kind) {
    case Kind::Int8:
        return visit(std::integral_constant<Kind, Kind::Int8>());
    case Kind::UInt8:
        return visit(std::integral_constant<Kind, Kind::UInt8>());
    case Kind::Int16:
        return visit(std::integral_constant<Kind, Kind::Int16>());
    case Kind::UInt16:
        return visit(std::integral_constant<Kind, Kind::UInt16>());
    case Kind::Int32:
        return visit(std::integral_constant<Kind, Kind::Int32>());
    case Kind::UInt32:
        return visit(std::integral_constant<Kind, Kind::UInt32>());
    case Kind::Float32:
        return visit(std::integral_constant<Kind, Kind::Float32>());
    case Kind::Float64:
        break;
    }
    return visit(std::integral_constant<Kind, Kind::Float64>());
}

template <bool Swap>
inline double decode(Kind kind, const char* p)
{
    return visitKind(kind, [p](auto k) { return decodeAs<decltype(k)::value, Swap>(p); });
}

} // namespace Ply
