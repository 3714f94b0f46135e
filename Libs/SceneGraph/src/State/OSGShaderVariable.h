// One uniform variable of a shader program: a name and a typed value (bool, int, float,
// 2-, 3- and 4-float vectors, matrix). It is the value type of the variable lists, with
// a binary and a text form, so programs keep their uniforms in files.
#pragma once

#include "OSGBaseFields.h"

#include <string>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ShaderVariable
{
  public:
    enum Type : UInt8
    {
        TypeInvalid = 0,
        TypeBool,
        TypeInt,
        TypeReal,
        TypeVec2f,
        TypeVec3f,
        TypeVec4f,
        TypeMatrix
    };

    // Values convert implicitly, so the uniform functions take any of these types (a
    // double is stored as a float, an unsigned as an int).
    ShaderVariable();
    ShaderVariable(bool value);
    ShaderVariable(Int32 value);
    ShaderVariable(UInt32 value);
    ShaderVariable(Real32 value);
    ShaderVariable(Real64 value);
    ShaderVariable(const Vec2f& value);
    ShaderVariable(const Vec3f& value);
    ShaderVariable(const Vec4f& value);
    ShaderVariable(const Matrix& value);

    const std::string& getName() const { return _name; }
    void               setName(const std::string& name) { _name = name; }
    Type               getType() const { return _type; }

    // The value as the given type; false (and `value` untouched) for another type.
    bool getValue(bool& value) const;
    bool getValue(Int32& value) const;
    bool getValue(Real32& value) const;
    bool getValue(Vec2f& value) const;
    bool getValue(Vec3f& value) const;
    bool getValue(Vec4f& value) const;
    bool getValue(Matrix& value) const;

    // The raw storage: the int of bool and int variables, the floats of the others
    // (a matrix column by column).
    Int32         getInt() const { return _int; }
    const Real32* getReals() const { return _reals; }
    // The number of floats the type holds (0 for bool and int).
    static UInt32 getNumReals(Type type);
    // "bool", "int", "real", "vec2f", "vec3f", "vec4f", "matrix"; "invalid".
    static const Char8* getTypeName(Type type);

    // Takes type and value of `other`, keeping the name.
    void assignValue(const ShaderVariable& other);

    // Same type and value, whatever the names.
    bool equalValue(const ShaderVariable& other) const;
    bool operator==(const ShaderVariable& other) const { return _name == other._name && equalValue(other); }
    bool operator!=(const ShaderVariable& other) const { return !(*this == other); }

  private:
    std::string _name;
    Type        _type;
    Int32       _int;
    Real32      _reals[16];
};

// Binary: the name, the type byte, then the int (bool, int) or the floats. Text: the
// quoted name, the type name and the values.
template <> struct FieldTraits<ShaderVariable, 0>
{
    OSG_FIELD_TRAITS_NAMES("ShaderVariable", "ShaderVariable")
    static constexpr bool IsPointerField = false;

    static SizeT getBinSize(const ShaderVariable& value);
    static void  copyToBin(BinaryDataHandler& mem, const ShaderVariable& value);
    static void  copyFromBin(BinaryDataHandler& mem, ShaderVariable& value);
    static void  putToString(const ShaderVariable& value, std::string& out);
    static bool  getFromCString(ShaderVariable& value, const Char8*& in);
};

OSG_DECLARE_VALUE_FIELD_TYPES(ShaderVariable, 0)

typedef SField<ShaderVariable> SFShaderVariable;
typedef MField<ShaderVariable> MFShaderVariable;

} // namespace OSG
