// The PLY scalar types: their header names, sizes and the eight storage kinds behind the aliases.
#pragma once

#include "PlyParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Ply {

// The storage kind of a type; the aliases (char, uchar, ...) map onto these.
enum class Kind : std::uint8_t
{
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Float32,
    Float64
};

// Looks up a scalar type by its header name ("uchar", "float32", ...). False for unknown names and "list".
bool scalarTypeFromName(std::string_view name, e_ply_type& type);

Kind kindOf(e_ply_type type);

constexpr std::size_t sizeOf(Kind kind)
{
    switch (kind) {
    case Kind::Int8:
    case Kind::UInt8:
        return 1;
    case Kind::Int16:
    case Kind::UInt16:
        return 2;
    case Kind::Int32:
    case Kind::UInt32:
    case Kind::Float32:
        return 4;
    default:
        return 8;
    }
}

constexpr bool isInteger(Kind kind)
{
    return kind != Kind::Float32 && kind != Kind::Float64;
}

} // namespace Ply
