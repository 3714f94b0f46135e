// The storage side of the concrete geometry properties: a mix-in over the generated base
// of a property type that implements the generic interface on its "values" field (an
// MField, so the values lie contiguously) and adds typed access.
#pragma once

#include "OSGGeoIntegralProperty.h"
#include "OSGGeoVectorProperty.h"
#include "OSGGL.h"

#include <type_traits>

namespace OSG
{

// The OpenGL type of one component.
template <class ComponentT> struct GeoComponentFormat;
// The primary template has no definition, so only the component types specialised here work: a
// property with any other component type fails to compile as soon as getFormat() is instantiated.
// A new component type needs its own specialisation beside these.
template <> struct GeoComponentFormat<Real32>
{
    static constexpr UInt32 value = GL_FLOAT;
};
template <> struct GeoComponentFormat<UInt8>
{
    static constexpr UInt32 value = GL_UNSIGNED_BYTE;
};
template <> struct GeoComponentFormat<UInt16>
{
    static constexpr UInt32 value = GL_UNSIGNED_SHORT;
};
template <> struct GeoComponentFormat<UInt32>
{
    static constexpr UInt32 value = GL_UNSIGNED_INT;
};

// Value access shared by the vector and integral mix-ins. BaseT is the generated base
// of the concrete type (GeoPnt3fPropertyBase, ...), ValueTraitsT says how one value
// looks to OpenGL.
template <class BaseT, class ValueTraitsT> class TypedGeoProperty : public BaseT
{
  public:
    typedef BaseT                                Inherited;
    typedef typename BaseT::MFValuesType         StoredFieldType;
    typedef typename StoredFieldType::StoredType StoredType;
    // StoredType is one whole value of the field, ComponentType one number inside it. For a
    // property of three-float points they are the point type and Real32; for an integral property
    // they are the same type.
    typedef typename ValueTraitsT::ComponentType ComponentType;

    // The reflective getField(id | name) and editField(id | name) stay visible.
    using Inherited::editField;
    using Inherited::getField;

    const StoredFieldType& getField() const { return this->_mfValues; }
    // Records the edit; the geometries using the property learn of it.
    StoredFieldType& editField()
    {
        // The edit is recorded before the reference is handed out, once per call. Writing later
        // through a reference kept from an earlier call records nothing further, so call
        // editField() again for each new round of edits.
        this->editMField(BaseT::ValuesFieldMask, this->_mfValues);
        return this->_mfValues;
    }

    // ---- typed access (the generic forms of the parent class stay visible)
    using Inherited::addValue;
    using Inherited::getValue;
    using Inherited::push_back;
    using Inherited::setValue;

    // Reading past the end is allowed and gives a default-constructed value, which looks the same
    // as a stored value that happens to equal it. Compare with size() where the difference
    // matters.
    StoredType getValue(SizeT index) const
    {
        return index < this->_mfValues.size() ? this->_mfValues[index] : StoredType();
    }
    void setValue(const StoredType& value, SizeT index)
    {
        // An index past the end is dropped, not appended: the property never grows here, and since
        // editField() is not reached, no edit is recorded either. Use push_back() or resize() to
        // grow.
        if(index < this->_mfValues.size())
            editField()[index] = value;
    }
    // Each call goes through editField() and so records an edit. To append many values, take the
    // reference from editField() once and push into that.
    void push_back(const StoredType& value) { editField().push_back(value); }
    void addValue(const StoredType& value) { push_back(value); }

    // ---- GeoProperty
    UInt32       getFormat() const override { return GeoComponentFormat<ComponentType>::value; }
    // Bytes of one component, not of one value. For values of three packed Real32 the format size
    // is 4, the dimension 3 and the stride 12.
    UInt32       getFormatSize() const override { return sizeof(ComponentType); }
    UInt32       getDimension() const override { return ValueTraitsT::Dimension; }
    // The distance in bytes from one value to the next in getData(). It includes any padding in
    // StoredType, so it can't be replaced by dimension times format size.
    UInt32       getStride() const override { return sizeof(StoredType); }
    const UInt8* getData() const override
    {
        // The check comes first because taking the address of element 0 of an empty field is
        // invalid; callers must expect null. The pointer is only good until the field reallocates,
        // which push_back(), resize() or reserve() may cause.
        return this->_mfValues.empty() ? nullptr : reinterpret_cast<const UInt8*>(&this->_mfValues[0]);
    }
    // Goes through editField(), so asking for the pointer already counts as an edit, whether or
    // not anything is written. An empty field gives null and records nothing.
    UInt8* editData() { return this->_mfValues.empty() ? nullptr : reinterpret_cast<UInt8*>(&editField()[0]); }

    // Counts whole values, neither components nor bytes; the data spans size() * getStride()
    // bytes.
    SizeT size() const override { return this->_mfValues.size(); }
    void  clear() override { editField().clear(); }
    void  resize(SizeT newSize) override { editField().resize(newSize); }
    // Capacity only: no value changes, so nothing is recorded.
    void reserve(SizeT newSize) override { this->_mfValues.reserve(newSize); }

  protected:
    TypedGeoProperty() = default;
    // The mix-in has no data of its own: the values live in the generated base, whose copy
    // constructor takes care of them.
    TypedGeoProperty(const TypedGeoProperty& source) : Inherited(source) {}
    ~TypedGeoProperty() override = default;
};

// Vector-like values: the component type and count come from the stored type itself, so a new
// vector type needs no entry here as long as it has ValueType and _uiSize.
template <class StoredT> struct GeoVectorValueTraits
{
    typedef typename StoredT::ValueType ComponentType;
    static constexpr UInt32             Dimension = StoredT::_uiSize;
};

// Integral values are plain numbers without ValueType or _uiSize, so each value is its own single
// component.
template <class StoredT> struct GeoIntegralValueTraits
{
    typedef StoredT         ComponentType;
    static constexpr UInt32 Dimension = 1;
};

// Concrete vector properties: GeoPnt3fProperty, GeoVec3fProperty, GeoColor3fProperty ...
template <class BaseT>
class TypedGeoVectorProperty
    : public TypedGeoProperty<BaseT, GeoVectorValueTraits<typename BaseT::MFValuesType::StoredType>>
{
  public:
    typedef TypedGeoProperty<BaseT, GeoVectorValueTraits<typename BaseT::MFValuesType::StoredType>> Inherited;
    // Repeated because names from a base that depends on a template parameter are not found by
    // plain lookup; without it StoredType would be unknown in this class.
    typedef typename Inherited::StoredType                                                          StoredType;
    typedef GeoVectorProperty::MaxTypeT                                                             MaxTypeT;

    void getGenericValue(MaxTypeT& value, SizeT index) const override
    {
        // Widens the stored value to the generic type; an index past the end gives a
        // default-constructed one, as in getValue().
        value = index < this->_mfValues.size() ? MaxTypeT(this->_mfValues[index]) : MaxTypeT();
    }
    void setGenericValue(const MaxTypeT& value, UInt32 dimension, SizeT index) override
    {
        // `dimension` is the number of components the caller really supplied, which narrow() needs
        // to fill the fourth. As in setValue(), an index past the end changes and records nothing.
        if(index < this->_mfValues.size())
            this->editField()[index] = narrow(value, dimension);
    }
    void pushGenericValue(const MaxTypeT& value, UInt32 dimension) override
    {
        this->editField().push_back(narrow(value, dimension));
    }

  protected:
    TypedGeoVectorProperty() = default;
    TypedGeoVectorProperty(const TypedGeoVectorProperty& source) : Inherited(source) {}
    ~TypedGeoVectorProperty() override = default;

  private:
    // Converts the generic value to the stored type. When the stored type has four components and
    // the caller gave fewer, the fourth is not taken from `value` but from geoWidenedW(), whose
    // null argument conveys only the type. With dimension 3, a four-component property takes
    // components 0 to 2 from `value` and 3 from geoWidenedW(); with dimension 4, or a shorter
    // stored type, the converted value stays as it is.
    static StoredType narrow(const MaxTypeT& value, UInt32 dimension)
    {
        StoredType result(value);
        if(StoredType::_uiSize == 4 && dimension < 4)
            result[3] =
                static_cast<typename StoredType::ValueType>(geoWidenedW(static_cast<const StoredType*>(nullptr)));
        return result;
    }
};

// Concrete integral properties: GeoUInt8Property, GeoUInt16Property, GeoUInt32Property.
template <class BaseT>
class TypedGeoIntegralProperty
    : public TypedGeoProperty<BaseT, GeoIntegralValueTraits<typename BaseT::MFValuesType::StoredType>>
{
  public:
    typedef TypedGeoProperty<BaseT, GeoIntegralValueTraits<typename BaseT::MFValuesType::StoredType>> Inherited;
    typedef typename Inherited::StoredType                                                            StoredType;
    typedef GeoIntegralProperty::MaxTypeT                                                             MaxTypeT;

    MaxTypeT getGenericValue(SizeT index) const override
    {
        // Past the end the answer is 0, which is also a valid index value, so loops must be
        // bounded by size().
        return index < this->_mfValues.size() ? static_cast<MaxTypeT>(this->_mfValues[index]) : 0;
    }
    void setGenericValue(MaxTypeT value, SizeT index) override
    {
        // The cast keeps only the low bits that fit: 300 written to a UInt8 property is stored as
        // 44. Callers must choose a property type wide enough for their largest value.
        if(index < this->_mfValues.size())
            this->editField()[index] = static_cast<StoredType>(value);
    }
    // Narrows in the same way as setGenericValue(), but always adds an element.
    void pushGenericValue(MaxTypeT value) override { this->editField().push_back(static_cast<StoredType>(value)); }

  protected:
    TypedGeoIntegralProperty() = default;
    TypedGeoIntegralProperty(const TypedGeoIntegralProperty& source) : Inherited(source) {}
    ~TypedGeoIntegralProperty() override = default;
};

// The hand-written class of a concrete property type: the mix-in over its generated base.
#define OSG_TYPED_GEO_PROPERTY_CLASS(ClassName, MixIn)                                                                 \
    class OSG_SYSTEM_DLLMAPPING ClassName : public MixIn<ClassName##Base>                                              \
    {                                                                                                                  \
      public:                                                                                                          \
        typedef MixIn<ClassName##Base> Inherited;                                                                      \
                                                                                                                       \
      protected:                                                                                                       \
        friend class FieldContainer;                                                                                   \
        friend class ClassName##Base;                                                                                  \
                                                                                                                       \
        ClassName() = default;                                                                                         \
        ClassName(const ClassName& source) : Inherited(source) {}                                                      \
        ~ClassName() override = default;                                                                               \
    }

} // namespace OSG
