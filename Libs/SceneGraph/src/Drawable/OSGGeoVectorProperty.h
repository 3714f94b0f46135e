// A property of vectors, points or colours. Whatever type it stores, its values can be
// read and written as any vector, point or colour type: getValue<Pnt3f>(i) on normals
// stored as Vec3f, setValue(Pnt3f, i) on positions stored as Vec3f, and so on.
#pragma once

#include "OSGGeoVectorPropertyBase.h"

#include "OSGColor.h"
#include "OSGVector.h"

namespace OSG
{

// The fourth component a value gets when it is widened from fewer components:
// 1 for points (homogeneous w) and RGBA colours (opaque), 0 for vectors.
template <class ValueT, UInt32 SizeI> Real32 geoWidenedW(const Point<ValueT, SizeI>*)
{
    return 1.f;
}
template <class ValueT> Real32 geoWidenedW(const Color4<ValueT>*)
{
    return 1.f;
}
inline Real32 geoWidenedW(const void*)
{
    return 0.f;
}

class OSG_SYSTEM_DLLMAPPING GeoVectorProperty : public GeoVectorPropertyBase
{
  public:
    typedef GeoVectorPropertyBase Inherited;
    // Every stored type converts through this one without loss.
    typedef Vec4f MaxTypeT;

    // ---- type-independent access; out-of-range reads give zero, out-of-range writes
    // are ignored.
    template <class ExternalT> ExternalT getValue(SizeT index) const
    {
        MaxTypeT value;
        getGenericValue(value, index);
        ExternalT result(value);
        if(ExternalT::_uiSize == 4 && getDimension() < 4)
            result[3] = static_cast<typename ExternalT::ValueType>(geoWidenedW(static_cast<const ExternalT*>(nullptr)));
        return result;
    }
    template <class ExternalT> void getValue(ExternalT& value, SizeT index) const
    {
        value = getValue<ExternalT>(index);
    }
    template <class ExternalT> void setValue(const ExternalT& value, SizeT index)
    {
        setGenericValue(MaxTypeT(value), ExternalT::_uiSize, index);
    }
    template <class ExternalT> void addValue(const ExternalT& value)
    {
        pushGenericValue(MaxTypeT(value), ExternalT::_uiSize);
    }
    template <class ExternalT> void push_back(const ExternalT& value) { addValue(value); }

    // The stored value widened to four components (missing ones 0).
    virtual void getGenericValue(MaxTypeT& value, SizeT index) const = 0;
    // `value` holds `dimension` meaningful components.
    virtual void setGenericValue(const MaxTypeT& value, UInt32 dimension, SizeT index) = 0;
    virtual void pushGenericValue(const MaxTypeT& value, UInt32 dimension)             = 0;

    // A copy holding the same values (no geometry uses it yet).
    GeoVectorPropertyTransitPtr clone() const { return dynamic_pointer_cast<GeoVectorProperty>(shallowCopy()); }

  protected:
    friend class FieldContainer;
    friend class GeoVectorPropertyBase;

    GeoVectorProperty();
    GeoVectorProperty(const GeoVectorProperty& source);
    ~GeoVectorProperty() override;
};

} // namespace OSG
