/*
 * Maps the header's type names to the enum by a linear scan of one table, and folds each pair of
 * alias types into one storage kind for code that only needs width and signedness.
 */
#include "PlyTypes.h"

namespace Ply {

namespace {

struct TypeName
{
    const char* name;
    e_ply_type type;
};

// Matching is exact and case-sensitive. There is no entry for "list", so a list nested in a list
// fails the lookup.
constexpr TypeName typeNames[] = {
    {"int8", PLY_INT8},   {"uint8", PLY_UINT8},   {"int16", PLY_INT16},     {"uint16", PLY_UINT16},
    {"int32", PLY_INT32}, {"uint32", PLY_UINT32}, {"float32", PLY_FLOAT32}, {"float64", PLY_FLOAT64},
    {"char", PLY_CHAR},   {"uchar", PLY_UCHAR},   {"short", PLY_SHORT},     {"ushort", PLY_USHORT},
    {"int", PLY_INT},     {"uint", PLY_UINT},     {"float", PLY_FLOAT},     {"double", PLY_DOUBLE},
};

} // namespace

bool scalarTypeFromName(std::string_view name, e_ply_type& type)
{
    for (const TypeName& entry : typeNames) {
        if (name == entry.name) {
            type = entry.type;
            return true;
        }
    }
    // type keeps its old value here.
    return false;
}

Kind kindOf(e_ply_type type)
{
    switch (type) {
    case PLY_INT8:
    case PLY_CHAR:
        return Kind::Int8;
    case PLY_UINT8:
    case PLY_UCHAR:
        return Kind::UInt8;
    case PLY_INT16:
    case PLY_SHORT:
        return Kind::Int16;
    case PLY_UINT16:
    case PLY_USHORT:
        return Kind::UInt16;
    case PLY_INT32:
    case PLY_INT:
        return Kind::Int32;
    case PLY_UINT32:
    case PLY_UINT:
        return Kind::UInt32;
    case PLY_FLOAT32:
    case PLY_FLOAT:
        return Kind::Float32;
    // PLY_FLOAT64 and PLY_DOUBLE land here, but so does PLY_LIST, which has no kind of its own.
    default:
        return Kind::Float64;
    }
}

} // namespace Ply
