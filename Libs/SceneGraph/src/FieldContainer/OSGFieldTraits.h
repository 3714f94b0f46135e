// Field traits: for each value type its DataType, its field-type names ("SFInt32",
// "MFInt32"), its binary form (size, write, read) and its text form. Types of other
// modules add a specialisation (see OSGBaseFieldTraits.h for the pattern) and register
// their field types with OSG_DECLARE/OSG_DEFINE_VALUE_FIELD_TYPES (OSGBaseFields.h).
#pragma once

#include "OSGBinaryDataHandler.h"
#include "OSGDataType.h"
#include "OSGFieldContainerFwd.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace OSG
{

// Primary template: specialised for every value type and every container pointer.
template <class ValueT, Int32 NamespaceI = 0> struct FieldTraits;

// Text-form helpers shared by the traits.
namespace FieldText
{

// Skips blanks and the ", " separators between values.
inline void skipSeparators(const Char8*& p)
{
    while(*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ',')
        ++p;
}

inline bool atEnd(const Char8* p)
{
    while(*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    return *p == '\0';
}

template <class T> void appendNumber(std::string& out, T value)
{
    char buffer[64];
    auto res = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, res.ptr);
}

// Integers accept decimal and "0x" hexadecimal; floats any decimal or exponent form.
template <class T> bool parseNumber(const Char8*& p, T& value)
{
    skipSeparators(p);
    // Only the current token is handed to from_chars: measuring the whole rest of the text
    // for every number would make reading a long multi-field quadratic.
    const Char8* end = p;
    while(std::isalnum(static_cast<unsigned char>(*end)) || *end == '+' || *end == '-' || *end == '.')
        ++end;
    if(std::is_integral<T>::value)
    {
        bool         negative = false;
        const Char8* q        = p;
        if(*q == '+' || *q == '-')
        {
            negative = (*q == '-');
            ++q;
        }
        int base = 10;
        if(q[0] == '0' && (q[1] == 'x' || q[1] == 'X'))
        {
            base = 16;
            q += 2;
        }
        typename std::conditional<std::is_signed<T>::value, long long, unsigned long long>::type v = 0;
        auto res = std::from_chars(q, end, v, base);
        if(res.ec != std::errc() || res.ptr == q)
            return false;
        // A number the type cannot hold is an error, not a silently different value
        // ("-1" still gives an unsigned type its largest value).
        if(!std::is_signed<T>::value && v > static_cast<decltype(v)>(std::numeric_limits<T>::max()))
            return false;
        if(negative)
            v = 0 - v;
        if(std::is_signed<T>::value && (v < static_cast<decltype(v)>(std::numeric_limits<T>::min()) ||
                                        v > static_cast<decltype(v)>(std::numeric_limits<T>::max())))
            return false;
        value = static_cast<T>(v);
        p     = res.ptr;
        return true;
    }
    else
    {
        const Char8* q   = (*p == '+') ? p + 1 : p;
        double       v   = 0;
        auto         res = std::from_chars(q, end, v);
        if(res.ec != std::errc() || res.ptr == q)
            return false;
        value = static_cast<T>(v);
        p     = res.ptr;
        return true;
    }
}

// Strings are C strings in scene files: the binary form ends them at the first 0, and
// the text ends there too, so a 0 never reaches a file that could not be read back.
inline void appendString(std::string& out, const std::string& value)
{
    out += '"';
    for(char c : value)
    {
        if(c == '\0')
            break;
        if(c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

inline bool parseString(const Char8*& p, std::string& value)
{
    skipSeparators(p);
    if(*p != '"')
        return false;
    ++p;
    std::string result;
    while(*p != '\0' && *p != '"')
    {
        if(*p == '\\' && p[1] != '\0')
            ++p;
        result += *p++;
    }
    if(*p != '"')
        return false;
    ++p;
    value.swap(result);
    return true;
}

} // namespace FieldText

// Arithmetic types: fixed binary size, numbers as text.
template <class ValueT> struct FieldTraitsPODTemplateBase
{
    static constexpr bool IsPointerField = false;

    static SizeT getBinSize(const ValueT&) { return sizeof(ValueT); }
    static void  copyToBin(BinaryDataHandler& mem, const ValueT& value) { mem.putValue(value); }
    static void  copyFromBin(BinaryDataHandler& mem, ValueT& value) { mem.getValue(value); }
    static void  putToString(const ValueT& value, std::string& out) { FieldText::appendNumber(out, value); }
    static bool  getFromCString(ValueT& value, const Char8*& in) { return FieldText::parseNumber(in, value); }
};

// Vectors, points and colours: their components in order, blank separated as text.
template <class ValueT> struct FieldTraitsVecTemplateBase
{
    typedef typename ValueT::ValueType ComponentType;
    static constexpr bool              IsPointerField = false;

    static SizeT getBinSize(const ValueT&) { return ValueT::_uiSize * sizeof(ComponentType); }
    static void  copyToBin(BinaryDataHandler& mem, const ValueT& value)
    {
        for(UInt32 i = 0; i < ValueT::_uiSize; ++i)
            mem.putValue(value[i]);
    }
    static void copyFromBin(BinaryDataHandler& mem, ValueT& value)
    {
        for(UInt32 i = 0; i < ValueT::_uiSize; ++i)
            mem.getValue(value[i]);
    }
    static void putToString(const ValueT& value, std::string& out)
    {
        for(UInt32 i = 0; i < ValueT::_uiSize; ++i)
        {
            if(i > 0)
                out += ' ';
            FieldText::appendNumber(out, +value[i]);
        }
    }
    static bool getFromCString(ValueT& value, const Char8*& in)
    {
        ValueT result;
        for(UInt32 i = 0; i < ValueT::_uiSize; ++i)
        {
            if(!FieldText::parseNumber(in, result[i]))
                return false;
        }
        value = result;
        return true;
    }
};

// Container pointers: the value form is the container id, 4 bytes (0 = null).
template <class ObjPtrT> struct FieldTraitsFCPtrBase
{
    static constexpr bool IsPointerField = true;
    static SizeT          getBinSize(ObjPtrT) { return sizeof(UInt32); }
};

} // namespace OSG
