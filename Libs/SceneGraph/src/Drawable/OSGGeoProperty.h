// The abstract geometry property: one contiguous array of vertex data that geometries
// read through their slots. Editing the values tells every geometry using the property.
#pragma once

#include "OSGGeoPropertyBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING GeoProperty : public GeoPropertyBase
{
  public:
    typedef GeoPropertyBase Inherited;

    // The layout of the values, as OpenGL takes them.
    virtual UInt32       getFormat() const     = 0; // type of one component (GL_FLOAT, GL_UNSIGNED_INT, ...)
    virtual UInt32       getFormatSize() const = 0; // bytes of one component
    virtual UInt32       getDimension() const  = 0; // components per value
    virtual UInt32       getStride() const     = 0; // bytes from one value to the next
    virtual const UInt8* getData() const       = 0; // the first value; null when empty

    virtual SizeT size() const           = 0;
    virtual void  clear()                = 0;
    virtual void  resize(SizeT newSize)  = 0;
    virtual void  reserve(SizeT newSize) = 0;

    void dump(UInt32 uiIndent = 0, const BitVector bvFlags = 0) const override;

  protected:
    friend class FieldContainer;
    friend class GeoPropertyBase;

    GeoProperty();
    GeoProperty(const GeoProperty& source);
    ~GeoProperty() override;

    // An edit of the values marks the slot field of every geometry using the property,
    // so their volumes are invalidated and their changed() sees the edit.
    void onFieldsEdited(ConstFieldMaskArg whichField) override;
};

} // namespace OSG
