/*
 * Keeps a uniform's value as a type tag with either one int or up to sixteen floats, and moves it
 * through the binary and text field forms. Each constructor starts from the default one, so the
 * storage its type doesn't use stays zero. getNumReals decides how the rest works: zero means the
 * int carries the value, any other count says how many floats to compare, write or read. Both
 * readers collect raw numbers first, build the result in makeVariable and set the name last.
 */
#include "OSGShaderVariable.h"

#include <algorithm>
#include <cstring>

namespace OSG
{

OSG_DEFINE_VALUE_FIELD_TYPES(ShaderVariable, 0, ShaderVariable)

ShaderVariable::ShaderVariable() : _name(), _type(TypeInvalid), _int(0), _reals{} {}

ShaderVariable::ShaderVariable(bool value) : ShaderVariable()
{
    _type = TypeBool;
    _int  = value ? 1 : 0;
}

ShaderVariable::ShaderVariable(Int32 value) : ShaderVariable()
{
    _type = TypeInt;
    _int  = value;
}

// The cast keeps the 32 bits, so 4294967295 is stored as -1; it reads back through the Int32
// getter.
ShaderVariable::ShaderVariable(UInt32 value) : ShaderVariable(static_cast<Int32>(value)) {}

ShaderVariable::ShaderVariable(Real32 value) : ShaderVariable()
{
    _type     = TypeReal;
    _reals[0] = value;
}

ShaderVariable::ShaderVariable(Real64 value) : ShaderVariable(static_cast<Real32>(value)) {}

ShaderVariable::ShaderVariable(const Vec2f& value) : ShaderVariable()
{
    _type = TypeVec2f;
    std::copy(value.getValues(), value.getValues() + 2, _reals);
}

ShaderVariable::ShaderVariable(const Vec3f& value) : ShaderVariable()
{
    _type = TypeVec3f;
    std::copy(value.getValues(), value.getValues() + 3, _reals);
}

ShaderVariable::ShaderVariable(const Vec4f& value) : ShaderVariable()
{
    _type = TypeVec4f;
    std::copy(value.getValues(), value.getValues() + 4, _reals);
}

ShaderVariable::ShaderVariable(const Matrix& value) : ShaderVariable()
{
    _type = TypeMatrix;
    std::copy(value.getValues(), value.getValues() + 16, _reals);
}

// The default branch covers invalid as well as bool and int, so callers that test for 0 handle an
// invalid variable through its int.
UInt32 ShaderVariable::getNumReals(Type type)
{
    switch(type)
    {
    case TypeReal:
        return 1;
    case TypeVec2f:
        return 2;
    case TypeVec3f:
        return 3;
    case TypeVec4f:
        return 4;
    case TypeMatrix:
        return 16;
    default:
        return 0;
    }
}

const Char8* ShaderVariable::getTypeName(Type type)
{
    // Indexed by the enum's value, so the order here must follow Type. The text reader searches
    // these same words; renaming one makes text already written unreadable.
    static const Char8* const names[] = {"invalid", "bool", "int", "real", "vec2f", "vec3f", "vec4f", "matrix"};
    return type <= TypeMatrix ? names[type] : names[0];
}

bool ShaderVariable::getValue(bool& value) const
{
    // The tag must match exactly, with no conversion: a variable made from the int 1 is refused
    // here.
    if(_type != TypeBool)
        return false;
    value = _int != 0;
    return true;
}

bool ShaderVariable::getValue(Int32& value) const
{
    if(_type != TypeInt)
        return false;
    value = _int;
    return true;
}

bool ShaderVariable::getValue(Real32& value) const
{
    if(_type != TypeReal)
        return false;
    value = _reals[0];
    return true;
}

bool ShaderVariable::getValue(Vec2f& value) const
{
    if(_type != TypeVec2f)
        return false;
    value.setValues(_reals[0], _reals[1]);
    return true;
}

bool ShaderVariable::getValue(Vec3f& value) const
{
    if(_type != TypeVec3f)
        return false;
    value.setValues(_reals[0], _reals[1], _reals[2]);
    return true;
}

bool ShaderVariable::getValue(Vec4f& value) const
{
    if(_type != TypeVec4f)
        return false;
    value.setValues(_reals[0], _reals[1], _reals[2], _reals[3]);
    return true;
}

bool ShaderVariable::getValue(Matrix& value) const
{
    if(_type != TypeMatrix)
        return false;
    value.setValue(_reals);
    return true;
}

void ShaderVariable::assignValue(const ShaderVariable& other)
{
    _type = other._type;
    _int  = other._int;
    // All sixteen are copied whatever the type, so going from a matrix to a real leaves none of
    // the old floats behind.
    std::copy(other._reals, other._reals + 16, _reals);
}

bool ShaderVariable::equalValue(const ShaderVariable& other) const
{
    const UInt32 n = getNumReals(_type);
    // The count comes from this variable's type alone, which is enough because differing types end
    // the test first. The ints can be compared for float types too, since both are zero there.
    // Floats compare by ==, so a NaN makes a variable unequal even to itself.
    return _type == other._type && _int == other._int && std::equal(_reals, _reals + n, other._reals);
}

SizeT FieldTraits<ShaderVariable, 0>::getBinSize(const ShaderVariable& value)
{
    const UInt32 n = ShaderVariable::getNumReals(value.getType());
    // Must agree with what copyToBin writes: after the name, a bool takes 1 + 4 = 5 bytes and a
    // vec3f 1 + 12 = 13.
    return BinaryDataHandler::getStringSize(value.getName()) + 1 + (n == 0 ? 4 : 4 * n);
}

void FieldTraits<ShaderVariable, 0>::copyToBin(BinaryDataHandler& mem, const ShaderVariable& value)
{
    mem.putValue(value.getName());
    mem.putValue(static_cast<UInt8>(value.getType()));
    const UInt32 n = ShaderVariable::getNumReals(value.getType());
    if(n == 0)
        mem.putValue(value.getInt());
    for(UInt32 i = 0; i < n; ++i)
        mem.putValue(value.getReals()[i]);
}

namespace
{
// Builds a variable of `type` from its int or floats.
ShaderVariable makeVariable(ShaderVariable::Type type, Int32 intValue, const Real32* reals)
{
    // Going through the constructors restores the zeroed unused storage that equalValue relies on,
    // and turns a bool read as 5 into 1.
    switch(type)
    {
    case ShaderVariable::TypeBool:
        return ShaderVariable(intValue != 0);
    case ShaderVariable::TypeInt:
        return ShaderVariable(intValue);
    case ShaderVariable::TypeReal:
        return ShaderVariable(reals[0]);
    case ShaderVariable::TypeVec2f:
        return ShaderVariable(Vec2f(reals[0], reals[1]));
    case ShaderVariable::TypeVec3f:
        return ShaderVariable(Vec3f(reals[0], reals[1], reals[2]));
    case ShaderVariable::TypeVec4f:
        return ShaderVariable(Vec4f(reals[0], reals[1], reals[2], reals[3]));
    case ShaderVariable::TypeMatrix: {
        Matrix m;
        m.setValue(reals);
        return ShaderVariable(m);
    }
    default:
        return ShaderVariable();
    }
}
} // namespace

void FieldTraits<ShaderVariable, 0>::copyFromBin(BinaryDataHandler& mem, ShaderVariable& value)
{
    std::string name;
    UInt8       type      = 0;
    Int32       intValue  = 0;
    Real32      reals[16] = {};
    mem.getValue(name);
    mem.getValue(type);
    // A type byte above 7 becomes invalid before it is used as an enum; one int is then read after
    // it, as copyToBin writes for an invalid variable.
    const auto   t = static_cast<ShaderVariable::Type>(type <= ShaderVariable::TypeMatrix ? type : 0);
    const UInt32 n = ShaderVariable::getNumReals(t);
    if(n == 0)
        mem.getValue(intValue);
    for(UInt32 i = 0; i < n; ++i)
        mem.getValue(reals[i]);
    value = makeVariable(t, intValue, reals);
    // Has to follow the assignment, which replaces the whole variable with one whose name is
    // empty.
    value.setName(name);
}

void FieldTraits<ShaderVariable, 0>::putToString(const ShaderVariable& value, std::string& out)
{
    FieldText::appendString(out, value.getName());
    out += ' ';
    out += ShaderVariable::getTypeName(value.getType());
    const UInt32 n = ShaderVariable::getNumReals(value.getType());
    // An invalid variable also gets a number here, its zero int.
    if(n == 0)
    {
        out += ' ';
        FieldText::appendNumber(out, value.getInt());
    }
    for(UInt32 i = 0; i < n; ++i)
    {
        out += ' ';
        FieldText::appendNumber(out, value.getReals()[i]);
    }
}

// On failure `value` is untouched, as it is assigned only once all the numbers are parsed, but
// `in` may already have moved past the name and type.
bool FieldTraits<ShaderVariable, 0>::getFromCString(ShaderVariable& value, const Char8*& in)
{
    std::string name;
    if(!FieldText::parseString(in, name))
        return false;
    FieldText::skipSeparators(in);
    ShaderVariable::Type type = ShaderVariable::TypeInvalid;
    // Starts after TypeInvalid, so the word "invalid" matches nothing and the parse fails.
    for(UInt8 t = ShaderVariable::TypeBool; t <= ShaderVariable::TypeMatrix; ++t)
    {
        const Char8* typeName = ShaderVariable::getTypeName(static_cast<ShaderVariable::Type>(t));
        const SizeT  len      = std::strlen(typeName);
        // The character after the word must end it, so "integer" isn't taken for "int". It is read
        // only once the whole word has matched, and so never lies past the terminating zero.
        if(std::strncmp(in, typeName, len) == 0 && (in[len] == ' ' || in[len] == '\0' || in[len] == ','))
        {
            type = static_cast<ShaderVariable::Type>(t);
            in += len;
            break;
        }
    }
    if(type == ShaderVariable::TypeInvalid)
        return false;
    Int32        intValue  = 0;
    Real32       reals[16] = {};
    const UInt32 n         = ShaderVariable::getNumReals(type);
    if(n == 0 && !FieldText::parseNumber(in, intValue))
        return false;
    for(UInt32 i = 0; i < n; ++i)
    {
        if(!FieldText::parseNumber(in, reals[i]))
            return false;
    }
    value = makeVariable(type, intValue, reals);
    value.setName(name);
    return true;
}

} // namespace OSG
