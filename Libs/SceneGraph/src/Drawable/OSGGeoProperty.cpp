/*
 * Forwards an edit of a property's values to the geometries among its parents, telling each which
 * of its fields holds the property; also logs a one-line summary.
 */
#include "OSGGeoProperty.h"

#include "OSGGeometry.h"
#include "OSGLog.h"

namespace OSG
{

GeoProperty::GeoProperty() = default;

GeoProperty::GeoProperty(const GeoProperty& source) : Inherited(source) {}

GeoProperty::~GeoProperty() = default;

void GeoProperty::onFieldsEdited(ConstFieldMaskArg whichField)
{
    Inherited::onFieldsEdited(whichField);

    // The concrete types' own fields (the values) start after the abstract chain's.
    const BitVector dataFields = ~(GeoProperty::NextFieldMask - 1);
    // With a NextFieldMask of 8, for example, dataFields clears bits 0 to 2, so an edit of only
    // those fields reaches no geometry.
    if((whichField & dataFields) == 0)
        return;

    for(UInt32 i = 0; i < _mfParents.size(); ++i)
    {
        if(Geometry* geo = dynamic_cast<Geometry*>(_mfParents[i]))
            geo->propertyEdited(_mfParents.getParentFieldPos(i));
    }
}

void GeoProperty::dump(UInt32 uiIndent, const BitVector) const
{
    SLOG << std::string(uiIndent, ' ') << getType().getName() << " " << size() << " values of " << getDimension()
         << " components" << std::endl;
}

} // namespace OSG
