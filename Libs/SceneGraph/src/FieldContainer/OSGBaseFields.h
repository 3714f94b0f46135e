// The value fields of the built-in types: SFInt32, MFString, SFGLenum, SFVec3f, ...
#pragma once

#include "OSGBaseFieldTraits.h"
#include "OSGMField.h"
#include "OSGSField.h"

namespace OSG
{

// Declares the field types of a value type T in name space NS. Every value type used in
// a field needs this in a header and OSG_DEFINE_VALUE_FIELD_TYPES in one source file.
#define OSG_DECLARE_VALUE_FIELD_TYPES(T, NS)                                                                           \
    template <> OSG_SYSTEM_DLLMAPPING const FieldType& SField<T, NS>::getClassType();                                  \
    template <> OSG_SYSTEM_DLLMAPPING const FieldType& MField<T, NS>::getClassType();

// Defines the DataType of T and its two field types (registered at load). TAG is any
// identifier unique in the source file.
#define OSG_DEFINE_VALUE_FIELD_TYPES(T, NS, TAG)                                                                       \
    namespace                                                                                                          \
    {                                                                                                                  \
    DataType  TAG##DataType(FieldTraits<T, NS>::getTypeName(), nullptr);                                               \
    FieldType TAG##SFieldType(FieldTraits<T, NS>::getSName(), nullptr, TAG##DataType, FieldType::SingleField);         \
    FieldType TAG##MFieldType(FieldTraits<T, NS>::getMName(), nullptr, TAG##DataType, FieldType::MultiField);          \
    }                                                                                                                  \
    DataType& FieldTraits<T, NS>::getType()                                                                            \
    {                                                                                                                  \
        return TAG##DataType;                                                                                          \
    }                                                                                                                  \
    template <> const FieldType& SField<T, NS>::getClassType()                                                         \
    {                                                                                                                  \
        return TAG##SFieldType;                                                                                        \
    }                                                                                                                  \
    template <> const FieldType& MField<T, NS>::getClassType()                                                         \
    {                                                                                                                  \
        return TAG##MFieldType;                                                                                        \
    }

// Single field only (no multi field of the type, e.g. bool).
#define OSG_DECLARE_VALUE_SFIELD_TYPE(T, NS)                                                                           \
    template <> OSG_SYSTEM_DLLMAPPING const FieldType& SField<T, NS>::getClassType();

// Must be used inside namespace OSG, in one source file for each type, after the matching
// declaration. The DataType precedes the FieldType because objects of one source file are
// constructed in the order of their definition and the field type is given the data type.
// getType() takes no template<> as it belongs to a full specialisation of FieldTraits, while
// getClassType() specialises a member of the SField template and needs it. TAG is pasted into
// identifiers, so a type such as std::string cannot serve as its own tag.
#define OSG_DEFINE_VALUE_SFIELD_TYPE(T, NS, TAG)                                                                       \
    namespace                                                                                                          \
    {                                                                                                                  \
    DataType  TAG##DataType(FieldTraits<T, NS>::getTypeName(), nullptr);                                               \
    FieldType TAG##SFieldType(FieldTraits<T, NS>::getSName(), nullptr, TAG##DataType, FieldType::SingleField);         \
    }                                                                                                                  \
    DataType& FieldTraits<T, NS>::getType()                                                                            \
    {                                                                                                                  \
        return TAG##DataType;                                                                                          \
    }                                                                                                                  \
    template <> const FieldType& SField<T, NS>::getClassType()                                                         \
    {                                                                                                                  \
        return TAG##SFieldType;                                                                                        \
    }

// These specialisations have to be declared before anything uses getClassType() of the type, or
// the compiler would instantiate the general template first. The macros expand to complete
// declarations, hence no semicolons. The name space given here must be that of the type's
// FieldTraits.
OSG_DECLARE_VALUE_SFIELD_TYPE(bool, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Int8, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(UInt8, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Int16, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(UInt16, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Int32, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(UInt32, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Int64, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(UInt64, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Real32, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Real64, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(GLenum, GLenumNamespace)
OSG_DECLARE_VALUE_FIELD_TYPES(std::string, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Vec2f, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Vec3f, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Vec4f, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Vec3d, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Vec2u, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Vec2i, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Vec3i, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Pnt2f, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Pnt3f, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Pnt4f, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Pnt3d, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Color3f, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Color4f, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Color3ub, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Color4ub, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Matrix, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(Quaternion, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(BoxVolume, 0)

typedef SField<bool>                    SFBool;
// The typedefs leave out the name space, which has to default to 0 for them to reach the traits
// and declarations above. Bool is the one type here with no MF typedef, in line with its
// declaration for single fields only.
typedef SField<Int8>                    SFInt8;
typedef MField<Int8>                    MFInt8;
// The typedef names play no part in registration: the strings "SFUInt8" and "MFUInt8" come from
// the traits, so the two spellings have to be kept in step by hand.
typedef SField<UInt8>                   SFUInt8;
typedef MField<UInt8>                   MFUInt8;
// A further value type needs four things: traits, a declaration above, a definition in one source
// file and, for convenience, a pair of typedefs here.
typedef SField<Int16>                   SFInt16;
typedef MField<Int16>                   MFInt16;
typedef SField<UInt16>                  SFUInt16;
typedef MField<UInt16>                  MFUInt16;
typedef SField<Int32>                   SFInt32;
typedef MField<Int32>                   MFInt32;
// Holds the same C++ type as SFGLenum below but is a different class, so a reference to one does
// not bind to the other.
typedef SField<UInt32>                  SFUInt32;
typedef MField<UInt32>                  MFUInt32;
typedef SField<Int64>                   SFInt64;
typedef MField<Int64>                   MFInt64;
typedef SField<UInt64>                  SFUInt64;
typedef MField<UInt64>                  MFUInt64;
// An alias of SFUInt64, not a type of its own: it shares the class type and is known by the name
// "SFUInt64". Overloads for both would be the same function declared twice. Making it distinct
// would take a separate name space, as GLenum has.
typedef SFUInt64                        SFBitVector;
// Likewise the same type as MFUInt64, so code that looks at the field type cannot tell bit vectors
// from plain 64 bit numbers.
typedef MFUInt64                        MFBitVector;
typedef SField<Real32>                  SFReal32;
typedef MField<Real32>                  MFReal32;
typedef SField<Real64>                  SFReal64;
typedef MField<Real64>                  MFReal64;
// The name space must be written out. SField<GLenum> without it would be SFUInt32, with that
// type's names and decimal text instead of the "0x" form.
typedef SField<GLenum, GLenumNamespace> SFGLenum;
// Each element is written through the GLenum traits too, since the name space is part of the multi
// field's type.
typedef MField<GLenum, GLenumNamespace> MFGLenum;
// The elements vary in binary size, so the size of a string field cannot be had from its element
// count alone.
typedef SField<std::string>             SFString;
typedef MField<std::string>             MFString;
// For the vector, point and colour types the typedef name is the C++ class name with SF or MF in
// front, as their traits use one literal for both names.
typedef SField<Vec2f>                   SFVec2f;
typedef MField<Vec2f>                   MFVec2f;
typedef SField<Vec3f>                   SFVec3f;
typedef MField<Vec3f>                   MFVec3f;
typedef SField<Vec4f>                   SFVec4f;
typedef MField<Vec4f>                   MFVec4f;
// Of the vectors only Vec3d has a field in double precision; there are no such traits for two or
// four components.
typedef SField<Vec3d>                   SFVec3d;
typedef MField<Vec3d>                   MFVec3d;
// The integer vectors are not a full set either: Vec2u is unsigned, Vec2i and Vec3i are signed.
typedef SField<Vec2u>                   SFVec2u;
typedef MField<Vec2u>                   MFVec2u;
typedef SField<Vec2i>                   SFVec2i;
typedef MField<Vec2i>                   MFVec2i;
typedef SField<Vec3i>                   SFVec3i;
typedef MField<Vec3i>                   MFVec3i;
// Point fields do not stand in for vector fields: SFPnt2f and SFVec2f are unrelated classes with
// separate class types.
typedef SField<Pnt2f>                   SFPnt2f;
typedef MField<Pnt2f>                   MFPnt2f;
typedef SField<Pnt3f>                   SFPnt3f;
typedef MField<Pnt3f>                   MFPnt3f;
typedef SField<Pnt4f>                   SFPnt4f;
typedef MField<Pnt4f>                   MFPnt4f;
typedef SField<Pnt3d>                   SFPnt3d;
typedef MField<Pnt3d>                   MFPnt3d;
// Colours have their own fields as well, so the field type tells a reader that three numbers are a
// colour and not a position.
typedef SField<Color3f>                 SFColor3f;
typedef MField<Color3f>                 MFColor3f;
typedef SField<Color4f>                 SFColor4f;
typedef MField<Color4f>                 MFColor4f;
// The ub colours are separate types from the f colours above; going from one to the other means
// converting the values, not the field.
typedef SField<Color3ub>                SFColor3ub;
typedef MField<Color3ub>                MFColor3ub;
typedef SField<Color4ub>                SFColor4ub;
typedef MField<Color4ub>                MFColor4ub;
// In binary each matrix takes 16 Real32 in column order, but its text is in row order, so the two
// forms do not list the numbers alike.
typedef SField<Matrix>                  SFMatrix;
typedef MField<Matrix>                  MFMatrix;
// An element is four Real32 in binary and four numbers as text, in the same order in both.
typedef SField<Quaternion>              SFQuaternion;
typedef MField<Quaternion>              MFQuaternion;
// As text a box is either one word or six numbers, so the elements of a multi field cannot be
// found by counting numbers.
typedef SField<BoxVolume>               SFBoxVolume;
typedef MField<BoxVolume>               MFBoxVolume;

} // namespace OSG
