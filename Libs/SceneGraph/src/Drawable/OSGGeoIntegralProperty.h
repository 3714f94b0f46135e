// A property of unsigned integers: indices, primitive types and lengths. Whatever its
// stored width, its values can be read and written as any integer type.
#pragma once

#include "OSGGeoIntegralPropertyBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING GeoIntegralProperty : public GeoIntegralPropertyBase
{
  public:
    typedef GeoIntegralPropertyBase Inherited;
    typedef UInt32                  MaxTypeT;

    // ---- type-independent access; out-of-range reads give 0, out-of-range writes are
    // ignored.
    template <class ExternalT> ExternalT getValue(SizeT index) const
    {
        return static_cast<ExternalT>(getGenericValue(index));
    }
    template <class ExternalT> void getValue(ExternalT& value, SizeT index) const
    {
        value = getValue<ExternalT>(index);
    }
    template <class ExternalT> void setValue(const ExternalT& value, SizeT index)
    {
        setGenericValue(static_cast<MaxTypeT>(value), index);
    }
    template <class ExternalT> void addValue(const ExternalT& value) { pushGenericValue(static_cast<MaxTypeT>(value)); }
    template <class ExternalT> void push_back(const ExternalT& value) { addValue(value); }

    virtual MaxTypeT getGenericValue(SizeT index) const           = 0;
    virtual void     setGenericValue(MaxTypeT value, SizeT index) = 0;
    virtual void     pushGenericValue(MaxTypeT value)             = 0;

    // A copy holding the same values (no geometry uses it yet).
    GeoIntegralPropertyTransitPtr clone() const { return dynamic_pointer_cast<GeoIntegralProperty>(shallowCopy()); }

  protected:
    friend class FieldContainer;
    friend class GeoIntegralPropertyBase;

    GeoIntegralProperty();
    GeoIntegralProperty(const GeoIntegralProperty& source);
    ~GeoIntegralProperty() override;
};

} // namespace OSG
