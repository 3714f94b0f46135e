// Field traits of the built-in value types: numbers, strings, GLenum (a UInt32 in its
// own name space), vectors, points, colours, matrices, quaternions and box volumes.
#pragma once

#include "OSGBoxVolume.h"
#include "OSGColor.h"
#include "OSGFieldTraits.h"
#include "OSGMatrix.h"
#include "OSGQuaternion.h"
#include "OSGVector.h"

#include <string>

namespace OSG
{

// The name space of GLenum fields: SField<GLenum, GLenumNamespace> is "SFGLenum",
// distinct from "SFUInt32" though both hold a UInt32.
const Int32 GLenumNamespace = 1;

// Expands to the static functions a field traits struct needs for its names. getType() is only
// declared; OSG_DEFINE_VALUE_FIELD_TYPES or its single field variant supplies the body in one
// source file. TYPENAME and FIELDNAME must be string literals, because "SF" and "MF" are joined to
// FIELDNAME by literal concatenation: "Bool" gives "SFBool" and "MFBool". Unlike the two macros
// below, it stays defined after this header, as other headers build their own traits with it.
#define OSG_FIELD_TRAITS_NAMES(TYPENAME, FIELDNAME)                                                                    \
    static OSG_SYSTEM_DLLMAPPING DataType& getType();                                                                  \
    static const Char8*                    getTypeName()                                                               \
    {                                                                                                                  \
        return TYPENAME;                                                                                               \
    }                                                                                                                  \
    static const Char8* getSName()                                                                                     \
    {                                                                                                                  \
        return "SF" FIELDNAME;                                                                                         \
    }                                                                                                                  \
    static const Char8* getMName()                                                                                     \
    {                                                                                                                  \
        return "MF" FIELDNAME;                                                                                         \
    }

// Adds only the names and getType(); conversion to binary and text is inherited from the base. NS
// is a parameter so that one C++ type can have several specialisations with different names.
#define OSG_POD_FIELD_TRAITS(T, NS, TYPENAME, FIELDNAME)                                                               \
    template <> struct FieldTraits<T, NS> : public FieldTraitsPODTemplateBase<T>                                       \
    {                                                                                                                  \
        OSG_FIELD_TRAITS_NAMES(TYPENAME, FIELDNAME)                                                                    \
    };

// One literal serves as both type name and field name, so "Vec3f" yields the type "Vec3f" and the
// fields "SFVec3f" and "MFVec3f". The name space is fixed at 0.
#define OSG_VEC_FIELD_TRAITS(T, TYPENAME)                                                                              \
    template <> struct FieldTraits<T, 0> : public FieldTraitsVecTemplateBase<T>                                        \
    {                                                                                                                  \
        OSG_FIELD_TRAITS_NAMES(TYPENAME, TYPENAME)                                                                     \
    };

// Each pair of T and name space may be specialised once only. GLenum, being a UInt32, would
// collide with the UInt32 entry here if it also used 0.
OSG_POD_FIELD_TRAITS(Int8, 0, "Int8", "Int8")
OSG_POD_FIELD_TRAITS(UInt8, 0, "UInt8", "UInt8")
OSG_POD_FIELD_TRAITS(Int16, 0, "Int16", "Int16")
OSG_POD_FIELD_TRAITS(UInt16, 0, "UInt16", "UInt16")
OSG_POD_FIELD_TRAITS(Int32, 0, "Int32", "Int32")
OSG_POD_FIELD_TRAITS(UInt32, 0, "UInt32", "UInt32")
OSG_POD_FIELD_TRAITS(Int64, 0, "Int64", "Int64")
OSG_POD_FIELD_TRAITS(UInt64, 0, "UInt64", "UInt64")
OSG_POD_FIELD_TRAITS(Real32, 0, "Real32", "Real32")
OSG_POD_FIELD_TRAITS(Real64, 0, "Real64", "Real64")

template <> struct FieldTraits<bool, 0> : public FieldTraitsPODTemplateBase<bool>
{
    // The type name is lower case like the C++ keyword, while the field name is capitalised.
    OSG_FIELD_TRAITS_NAMES("bool", "Bool")

    static void putToString(const bool& value, std::string& out) { out += value ? "true" : "false"; }
    // Tries each accepted word as a prefix of the input and moves `in` past the one that matches.
    // Other spellings, such as "True", match nothing; the result is then false and value keeps its
    // old content, though `in` has already passed the separators.
    static bool getFromCString(bool& value, const Char8*& in)
    {
        FieldText::skipSeparators(in);
        static const Char8* const names[] = {"true", "TRUE", "false", "FALSE", "1", "0"};
        for(UInt32 i = 0; i < 6; ++i)
        {
            // strncmp stops at the terminating zero, so an input shorter than the word is not read
            // past its end.
            SizeT n = std::strlen(names[i]);
            if(std::strncmp(in, names[i], n) == 0)
            {
                // Ties the result to the order of names: 0, 1 and 4 are the true words. "FALSE"
                // matches at i = 3, gives false and moves `in` by 5. Reordering the array means
                // changing this test.
                value = (i < 2 || i == 4);
                in += n;
                return true;
            }
        }
        return false;
    }
};

// GLenum values are written as hexadecimal numbers.
template <> struct FieldTraits<GLenum, GLenumNamespace> : public FieldTraitsPODTemplateBase<GLenum>
{
    OSG_FIELD_TRAITS_NAMES("GLenum", "GLenum")

    static void putToString(const GLenum& value, std::string& out)
    {
        // A 32 bit value has at most 8 hexadecimal digits, so to_chars cannot run out of room
        // here. It writes no terminating zero, which is why the text is appended up to res.ptr;
        // 255 becomes "0xff".
        char buffer[16];
        auto res = std::to_chars(buffer, buffer + sizeof(buffer), value, 16);
        out += "0x";
        out.append(buffer, res.ptr);
    }
};

// Has no base, so it provides each operation itself. The binary size depends on the value, unlike
// that of the matrix, quaternion and box below, and must agree with what putValue writes.
template <> struct FieldTraits<std::string, 0>
{
    OSG_FIELD_TRAITS_NAMES("std::string", "String")
    static constexpr bool IsPointerField = false;

    static SizeT getBinSize(const std::string& value) { return BinaryDataHandler::getStringSize(value); }
    static void  copyToBin(BinaryDataHandler& mem, const std::string& value) { mem.putValue(value); }
    static void  copyFromBin(BinaryDataHandler& mem, std::string& value) { mem.getValue(value); }
    static void  putToString(const std::string& value, std::string& out) { FieldText::appendString(out, value); }
    static bool  getFromCString(std::string& value, const Char8*& in) { return FieldText::parseString(in, value); }
};

// Vectors, points and colours are separate C++ classes, so each gets its own specialisation and
// field names even where the number of components is the same. The Pnt3f traits are also used by
// the text form of BoxVolume below.
OSG_VEC_FIELD_TRAITS(Vec2f, "Vec2f")
OSG_VEC_FIELD_TRAITS(Vec3f, "Vec3f")
OSG_VEC_FIELD_TRAITS(Vec4f, "Vec4f")
OSG_VEC_FIELD_TRAITS(Vec3d, "Vec3d")
OSG_VEC_FIELD_TRAITS(Vec2u, "Vec2u")
OSG_VEC_FIELD_TRAITS(Vec2i, "Vec2i")
OSG_VEC_FIELD_TRAITS(Vec3i, "Vec3i")
OSG_VEC_FIELD_TRAITS(Pnt2f, "Pnt2f")
OSG_VEC_FIELD_TRAITS(Pnt3f, "Pnt3f")
OSG_VEC_FIELD_TRAITS(Pnt4f, "Pnt4f")
OSG_VEC_FIELD_TRAITS(Pnt3d, "Pnt3d")
OSG_VEC_FIELD_TRAITS(Color3f, "Color3f")
OSG_VEC_FIELD_TRAITS(Color4f, "Color4f")
OSG_VEC_FIELD_TRAITS(Color3ub, "Color3ub")
OSG_VEC_FIELD_TRAITS(Color4ub, "Color4ub")

// Matrices: 16 Real32, column by column in binary; row by row as text.
template <> struct FieldTraits<Matrix, 0>
{
    OSG_FIELD_TRAITS_NAMES("Matrix", "Matrix")
    static constexpr bool IsPointerField = false;

    // The same for every matrix, so the value is not looked at. It has to follow any change to the
    // loop in copyToBin.
    static SizeT getBinSize(const Matrix&) { return 16 * sizeof(Real32); }
    static void  copyToBin(BinaryDataHandler& mem, const Matrix& value)
    {
        for(UInt32 i = 0; i < 16; ++i)
            mem.putValue(value.getValues()[i]);
    }
    static void copyFromBin(BinaryDataHandler& mem, Matrix& value)
    {
        // Collects all the numbers first, in the order copyToBin wrote them, and then sets the
        // matrix in one call.
        Real32 v[16];
        for(UInt32 i = 0; i < 16; ++i)
            mem.getValue(v[i]);
        value.setValue(v);
    }
    static void putToString(const Matrix& value, std::string& out)
    {
        // v is stored column by column, so the element at (row, col) is v[col * 4 + row]. The
        // fourth number of the text is row 0, column 3, that is v[12]; the fifth is row 1, column
        // 0, that is v[1].
        const Real32* v = value.getValues();
        for(UInt32 row = 0; row < 4; ++row)
            for(UInt32 col = 0; col < 4; ++col)
            {
                // row + col is 0 for the first element alone, so each later number gets a space
                // before it and none trails at the end.
                if(row + col > 0)
                    out += ' ';
                FieldText::appendNumber(out, v[col * 4 + row]);
            }
    }
    static bool getFromCString(Matrix& value, const Char8*& in)
    {
        // Reverses the index mapping of putToString: the second number read goes to v[4]. The
        // matrix is set only after all 16 numbers were parsed, so a failure leaves it unchanged,
        // while `in` may already have moved.
        Real32 v[16];
        for(UInt32 row = 0; row < 4; ++row)
            for(UInt32 col = 0; col < 4; ++col)
                if(!FieldText::parseNumber(in, v[col * 4 + row]))
                    return false;
        value.setValue(v);
        return true;
    }
};

// Quaternions: x, y, z, w.
template <> struct FieldTraits<Quaternion, 0>
{
    OSG_FIELD_TRAITS_NAMES("Quaternion", "Quaternion")
    static constexpr bool IsPointerField = false;

    static SizeT getBinSize(const Quaternion&) { return 4 * sizeof(Real32); }
    static void  copyToBin(BinaryDataHandler& mem, const Quaternion& value)
    {
        for(UInt32 i = 0; i < 4; ++i)
            mem.putValue(value[i]);
    }
    static void copyFromBin(BinaryDataHandler& mem, Quaternion& value)
    {
        // The components must be read in the order in which copyToBin wrote them, since
        // setValueAsQuat takes them by position.
        Real32 v[4];
        for(UInt32 i = 0; i < 4; ++i)
            mem.getValue(v[i]);
        value.setValueAsQuat(v[0], v[1], v[2], v[3]);
    }
    static void putToString(const Quaternion& value, std::string& out)
    {
        for(UInt32 i = 0; i < 4; ++i)
        {
            if(i > 0)
                out += ' ';
            FieldText::appendNumber(out, value[i]);
        }
    }
    static bool getFromCString(Quaternion& value, const Char8*& in)
    {
        // Parsing into a local array keeps the quaternion as it was when fewer than four numbers
        // can be read.
        Real32 v[4];
        for(UInt32 i = 0; i < 4; ++i)
            if(!FieldText::parseNumber(in, v[i]))
                return false;
        value.setValueAsQuat(v[0], v[1], v[2], v[3]);
        return true;
    }
};

// Box volumes: a state byte (bit 0 empty, bit 1 valid) and min and max; as text
// "empty" or the six bounds.
template <> struct FieldTraits<BoxVolume, 0>
{
    OSG_FIELD_TRAITS_NAMES("BoxVolume", "BoxVolume")
    static constexpr bool IsPointerField = false;

    // One state byte and six numbers, also for an empty box, so the size never depends on the
    // state.
    static SizeT getBinSize(const BoxVolume&) { return 1 + 6 * sizeof(Real32); }
    static void  copyToBin(BinaryDataHandler& mem, const BoxVolume& value)
    {
        // The two flags are independent: a valid box with bounds gives 2, a valid empty one 3, an
        // invalid box that is not empty 0. The bounds follow in each case.
        UInt8 state = (value.isEmpty() ? 1 : 0) | (value.isValid() ? 2 : 0);
        mem.putValue(state);
        for(UInt32 i = 0; i < 3; ++i)
            mem.putValue(value.getMin()[i]);
        for(UInt32 i = 0; i < 3; ++i)
            mem.putValue(value.getMax()[i]);
    }
    static void copyFromBin(BinaryDataHandler& mem, BoxVolume& value)
    {
        UInt8 state = 0;
        mem.getValue(state);
        // The bounds are read even if the box turns out to be empty; otherwise the next value in
        // the stream would start at the wrong byte.
        Pnt3f mn, mx;
        for(UInt32 i = 0; i < 3; ++i)
            mem.getValue(mn[i]);
        for(UInt32 i = 0; i < 3; ++i)
            mem.getValue(mx[i]);
        if(state & 1)
            value.setEmpty();
        else
            value.setBounds(mn, mx);
        // Comes last, so that the stored flag decides over whatever setEmpty() or setBounds()
        // leave behind.
        value.setValid((state & 2) != 0);
    }
    static void putToString(const BoxVolume& value, std::string& out)
    {
        // The text has no place for the valid flag; only the binary form carries it.
        if(value.isEmpty())
        {
            out += "empty";
            return;
        }
        FieldTraits<Pnt3f, 0>::putToString(value.getMin(), out);
        out += ' ';
        FieldTraits<Pnt3f, 0>::putToString(value.getMax(), out);
    }
    static bool getFromCString(BoxVolume& value, const Char8*& in)
    {
        // The word is compared right at `in`, so leading separators have to be skipped first.
        FieldText::skipSeparators(in);
        if(std::strncmp(in, "empty", 5) == 0)
        {
            in += 5;
            value.setEmpty();
            return true;
        }
        // Both corners are parsed before the box is touched: if either fails, the box keeps its
        // bounds.
        Pnt3f mn, mx;
        if(!FieldTraits<Pnt3f, 0>::getFromCString(mn, in) || !FieldTraits<Pnt3f, 0>::getFromCString(mx, in))
            return false;
        value.setBounds(mn, mx);
        return true;
    }
};

#undef OSG_POD_FIELD_TRAITS
#undef OSG_VEC_FIELD_TRAITS

} // namespace OSG
