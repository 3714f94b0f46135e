// Fixed-size basic types and constants shared by every module of the scene-graph library.
#pragma once

#include "OSGConfig.h"

#include <cstdint>

namespace OSG
{

typedef char          Char8;
typedef unsigned char UChar8;
typedef signed char   SChar8;

typedef std::int8_t   Int8;
typedef std::uint8_t  UInt8;
typedef std::int16_t  Int16;
typedef std::uint16_t UInt16;
typedef std::int32_t  Int32;
typedef std::uint32_t UInt32;
typedef std::int64_t  Int64;
typedef std::uint64_t UInt64;

typedef float  Real32;
typedef double Real64;

typedef UInt64 BitVector;

// Same type as the OpenGL header's GLenum, so both spellings mix freely.
typedef UInt32 GLenum;

// One bit per field id; a type chain holds at most 64 fields.
typedef UInt64          FieldMask;
typedef const FieldMask ConstFieldMaskArg;

const Real32 Pi = 3.14159265358979323846f;
// Tolerance of the math classes' comparisons and degenerate-case tests.
const Real32 Eps = 1e-6f;

} // namespace OSG

// Marks a GLenum setting as "not used" (e.g. no separate alpha blend factor).
#define OSG_GL_UNUSED 0xFFFF
