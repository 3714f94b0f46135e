// Fixed-size component storage shared by vectors, points and colours: element access,
// tolerant comparison and the ", "-separated stream form used in log lines.
#pragma once

#include "OSGBaseFunctions.h"

#include <ostream>
#include <type_traits>

namespace OSG
{

template <class ValueTypeT, UInt32 SizeI> class VecStorage
{
    static_assert(SizeI >= 2, "a vector has at least two components");

  public:
    typedef ValueTypeT ValueType;
    // Lengths and angles of Real64 vectors stay in Real64, all others use Real32.
    typedef typename std::conditional<std::is_same<ValueTypeT, Real64>::value, Real64, Real32>::type RealReturnType;

    static constexpr UInt32 _uiSize = SizeI;

    VecStorage() : _values{} {}

    // One value per component, e.g. Vec3f(1, 2, 3).
    template <class... Args, class = typename std::enable_if<sizeof...(Args) == SizeI>::type>
    VecStorage(Args... args) : _values{static_cast<ValueType>(args)...}
    {}

    // From any other vector, point or colour: shared components copied, the rest 0.
    template <class OtherT, UInt32 OtherI> explicit VecStorage(const VecStorage<OtherT, OtherI>& other) : _values{}
    {
        for(UInt32 i = 0; i < SizeI && i < OtherI; ++i)
            _values[i] = static_cast<ValueType>(other[i]);
    }

    template <class... Args> typename std::enable_if<sizeof...(Args) == SizeI>::type setValues(Args... args)
    {
        *this = VecStorage(args...);
    }

    void setValue(const VecStorage& other) { *this = other; }
    void setNull() { *this = VecStorage(); }

    ValueType&       operator[](UInt32 i) { return _values[i]; }
    const ValueType& operator[](UInt32 i) const { return _values[i]; }

    ValueType*       getValues() { return _values; }
    const ValueType* getValues() const { return _values; }

    UInt32 size() const { return SizeI; }

    ValueType&       x() { return _values[0]; }
    const ValueType& x() const { return _values[0]; }
    ValueType&       y() { return _values[1]; }
    const ValueType& y() const { return _values[1]; }
    ValueType&       z()
    {
        static_assert(SizeI >= 3, "no z component");
        return _values[2];
    }
    const ValueType& z() const
    {
        static_assert(SizeI >= 3, "no z component");
        return _values[2];
    }
    ValueType& w()
    {
        static_assert(SizeI >= 4, "no w component");
        return _values[3];
    }
    const ValueType& w() const
    {
        static_assert(SizeI >= 4, "no w component");
        return _values[3];
    }

    bool equals(const VecStorage& other, ValueType tolerance) const
    {
        for(UInt32 i = 0; i < SizeI; ++i)
        {
            ValueType d = _values[i] < other._values[i] ? other._values[i] - _values[i] : _values[i] - other._values[i];
            if(d > tolerance)
                return false;
        }
        return true;
    }

    // Floating-point components compare within Eps, integral ones exactly.
    bool operator==(const VecStorage& other) const { return equals(other, defaultTolerance()); }
    bool operator!=(const VecStorage& other) const { return !(*this == other); }

    bool isZero() const { return *this == VecStorage(); }

  protected:
    // Component-wise arithmetic for the derived classes' operators.
    void addValues(const VecStorage& o)
    {
        for(UInt32 i = 0; i < SizeI; ++i)
            _values[i] += o._values[i];
    }
    void subtractValues(const VecStorage& o)
    {
        for(UInt32 i = 0; i < SizeI; ++i)
            _values[i] -= o._values[i];
    }
    void scaleValues(ValueType s)
    {
        for(UInt32 i = 0; i < SizeI; ++i)
            _values[i] *= s;
    }

    static ValueType defaultTolerance()
    {
        return std::is_floating_point<ValueType>::value ? static_cast<ValueType>(Eps) : ValueType(0);
    }

    ValueType _values[SizeI];
};

// Components separated by ", ", e.g. "1, 2.5, 3".
template <class ValueTypeT, UInt32 SizeI>
std::ostream& operator<<(std::ostream& os, const VecStorage<ValueTypeT, SizeI>& v)
{
    for(UInt32 i = 0; i < SizeI; ++i)
    {
        if(i != 0)
            os << ", ";
        // Byte-sized components print as numbers, not characters.
        os << +v[i];
    }
    return os;
}

} // namespace OSG
