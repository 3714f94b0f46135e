// RGB and RGBA colours (components usually in [0, 1]).
#pragma once

#include "OSGVecStorage.h"

namespace OSG
{

// The arithmetic both colour classes share: sums, differences, scaling and
// component-wise modulation.
template <class DerivedT, class ValueTypeT, UInt32 SizeI> class ColorBase : public VecStorage<ValueTypeT, SizeI>
{
    typedef VecStorage<ValueTypeT, SizeI> Inherited;

  public:
    using Inherited::Inherited;
    // Inheriting constructors does not bring in the default one, and the constructor below
    // suppresses the implicit one, so it is asked for here.
    ColorBase() = default;
    // Inherited constructors taking the base type are not used for conversions.
    template <class OtherT, UInt32 OtherI>
    explicit ColorBase(const VecStorage<OtherT, OtherI>& other) : Inherited(other)
    {}

    ValueTypeT&       red() { return (*this)[0]; }
    const ValueTypeT& red() const { return (*this)[0]; }
    ValueTypeT&       green() { return (*this)[1]; }
    const ValueTypeT& green() const { return (*this)[1]; }
    ValueTypeT&       blue() { return (*this)[2]; }
    const ValueTypeT& blue() const { return (*this)[2]; }

    DerivedT operator+(const DerivedT& o) const
    {
        return combine(o, [](ValueTypeT a, ValueTypeT b) { return a + b; });
    }
    DerivedT operator-(const DerivedT& o) const
    {
        return combine(o, [](ValueTypeT a, ValueTypeT b) { return a - b; });
    }
    // Component by component, as when a light colour filters a surface colour: 0.5 times 0.5 gives
    // 0.25. In a Color4 the alphas are multiplied as well.
    DerivedT operator*(const DerivedT& o) const
    {
        return combine(o, [](ValueTypeT a, ValueTypeT b) { return a * b; });
    }
    DerivedT operator*(ValueTypeT s) const
    {
        // The cast is valid because DerivedT is the class that derives from this base. The copy is
        // scaled, so the operand stays unchanged; alpha is scaled too.
        DerivedT r(static_cast<const DerivedT&>(*this));
        r.scaleValues(s);
        return r;
    }

  private:
    // Builds the result as DerivedT, so that sums of colours stay colours and can be chained.
    // Nothing is clamped: Real32 components may leave [0, 1], and UInt8 components wrap, 200 + 100
    // giving 44.
    template <class OpT> DerivedT combine(const DerivedT& o, OpT op) const
    {
        DerivedT r;
        for(UInt32 i = 0; i < SizeI; ++i)
            r[i] = op((*this)[i], o[i]);
        return r;
    }
};

// Passes itself to the base as DerivedT, which makes the shared operators return Color3 rather
// than the base type.
template <class ValueTypeT> class Color3 : public ColorBase<Color3<ValueTypeT>, ValueTypeT, 3>
{
    typedef ColorBase<Color3<ValueTypeT>, ValueTypeT, 3> Inherited;

  public:
    typedef ValueTypeT ValueType;

    using Inherited::Inherited;
    Color3() = default;
    // Inherited constructors taking the base type are not used for conversions.
    template <class OtherT, UInt32 OtherI> explicit Color3(const VecStorage<OtherT, OtherI>& other) : Inherited(other)
    {}

    // setValues comes from a base that depends on the template argument, so it is found only
    // through this->.
    void setValuesRGB(ValueType r, ValueType g, ValueType b) { this->setValues(r, g, b); }
    void getValuesRGB(ValueType& r, ValueType& g, ValueType& b) const
    {
        r = this->red();
        g = this->green();
        b = this->blue();
    }
};

// The fourth component gets no special treatment in the inherited arithmetic: adding two opaque
// Color4f colours gives an alpha of 2.
template <class ValueTypeT> class Color4 : public ColorBase<Color4<ValueTypeT>, ValueTypeT, 4>
{
    typedef ColorBase<Color4<ValueTypeT>, ValueTypeT, 4> Inherited;

  public:
    typedef ValueTypeT ValueType;

    using Inherited::Inherited;
    Color4() = default;
    // Inherited constructors taking the base type are not used for conversions.
    template <class OtherT, UInt32 OtherI> explicit Color4(const VecStorage<OtherT, OtherI>& other) : Inherited(other)
    {}

    // Declared here and not in the base, since index 3 exists only with four components.
    ValueType&       alpha() { return (*this)[3]; }
    const ValueType& alpha() const { return (*this)[3]; }

    void setValuesRGBA(ValueType r, ValueType g, ValueType b, ValueType a) { this->setValues(r, g, b, a); }
    void getValuesRGBA(ValueType& r, ValueType& g, ValueType& b, ValueType& a) const
    {
        r = this->red();
        g = this->green();
        b = this->blue();
        a = alpha();
    }
};

typedef Color3<Real32> Color3f;
typedef Color4<Real32> Color4f;
typedef Color3<UInt8>  Color3ub;
typedef Color4<UInt8>  Color4ub;

} // namespace OSG
