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
std::size_t sizeOf(Kind kind);
bool isInteger(Kind kind);

} // namespace Ply
