/*
 * Stores vertex properties and their indices in two slot-addressed pointer fields and reports
 * changes to the drawing side. Setters check the slot, then go through putIntoSlot, which keeps
 * both fields free of trailing nulls. Edits made inside a property arrive through propertyEdited,
 * which marks the field holding it. onFieldsEdited notifies the GL side of edits beyond the
 * material, and the destructor tells it that the geometry is going away.
 */
#include "OSGGeometry.h"

#include "OSGGeometryGL.h"
#include "OSGLog.h"
#include "OSGVolume.h"

#include <string>

namespace OSG
{

namespace
{
// Puts `value` into entry `slot` of a pointer multi-field, growing it with nulls as
// needed and dropping trailing nulls, so the field holds no more entries than it needs.
template <class FieldT, class ObjT> void putIntoSlot(FieldT& field, UInt16 slot, ObjT* value)
{
    // Setting slot 3 in a field of one entry grows it to four, with nulls between. Setting slot 3
    // back to null trims it to one again, so the field size says nothing about which slots below
    // it are filled.
    if(slot >= field.size())
        field.resize(slot + 1u);
    field.replace(slot, value);
    while(!field.empty() && field.back() == nullptr)
        field.resize(field.size() - 1);
}

bool slotAccepted(UInt16 slot, const char* what)
{
    if(slot < Geometry::MaxAttribs)
        return true;
    SWARNING << "Geometry::" << what << ": slot " << slot << " is out of range (0.." << Geometry::MaxAttribs - 1
             << "); ignored" << std::endl;
    return false;
}
} // namespace

Geometry::Geometry() = default;

Geometry::Geometry(const Geometry& source) : Inherited(source) {}

Geometry::~Geometry()
{
    geometryGLDestroyed(this);
}

GeoVectorProperty* Geometry::getProperty(UInt16 slot) const
{
    return _mfProperties.at(slot);
}

void Geometry::setProperty(GeoVectorProperty* value, UInt16 slot)
{
    if(!slotAccepted(slot, "setProperty"))
        return;
    // A slot past the end is already empty, so clearing it returns before the field is opened for
    // editing.
    if(value == nullptr && slot >= _mfProperties.size())
        return;
    putIntoSlot(*editMFProperties(), slot, value);
}

GeoIntegralProperty* Geometry::getIndex(UInt16 slot) const
{
    return _mfPropIndices.at(slot);
}

void Geometry::setIndex(GeoIntegralProperty* value, UInt16 slot)
{
    if(!slotAccepted(slot, "setIndex"))
        return;
    if(value == nullptr && slot >= _mfPropIndices.size())
        return;
    putIntoSlot(*editMFPropIndices(), slot, value);
}

void Geometry::setIndices(GeoIntegralProperty* value)
{
    // Clearing first drops the other slots' own indices too. A null value therefore leaves the
    // whole geometry unindexed.
    MFPropIndicesType* indices = editMFPropIndices();
    indices->clear();
    if(value != nullptr)
        putIntoSlot(*indices, PositionsIndex, value);
}

GeoIntegralProperty* Geometry::getEffectiveIndex(UInt16 slot) const
{
    GeoIntegralProperty* own = getIndex(slot);
    return own != nullptr ? own : getIndex(PositionsIndex);
}

bool Geometry::isSingleIndex() const
{
    // Indices are compared as objects, not by content: two properties with equal entries still
    // count as multi-index. Empty slots are ignored, even if they have an index.
    GeoIntegralProperty* common = getIndex(PositionsIndex);
    for(UInt32 slot = 0; slot < _mfProperties.size(); ++slot)
    {
        if(_mfProperties[slot] != nullptr && getEffectiveIndex(UInt16(slot)) != common)
            return false;
    }
    return true;
}

void Geometry::adjustVolume(Volume& volume)
{
    const GeoVectorProperty* positions = getPositions();
    if(positions == nullptr)
        return;

    const SizeT count = positions->size();
    if(positions->getFormat() == GL_FLOAT)
    {
        // Straight from the contiguous values: this runs for every point of a cloud.
        const UInt8* data   = positions->getData();
        const UInt32 stride = positions->getStride();
        // At most three components are read, so the w of four-component positions is ignored here,
        // and two-component positions do not read into the next value.
        const UInt32 dim    = positions->getDimension() < 3 ? positions->getDimension() : 3;
        for(SizeT i = 0; i < count; ++i)
        {
            const Real32* v = reinterpret_cast<const Real32*>(data + i * stride);
            Pnt3f         p;
            for(UInt32 c = 0; c < dim; ++c)
                p[c] = v[c];
            volume.extendBy(p);
        }
        return;
    }
    // Other component types take the slower route through getValue, which converts each position
    // to Pnt3f.
    for(SizeT i = 0; i < count; ++i)
        volume.extendBy(positions->getValue<Pnt3f>(i));
}

void Geometry::propertyEdited(UInt16 fieldId)
{
    // The field id becomes a mask bit, for example id 3 gives mask 8. Ids from NextFieldId on are
    // not fields of this class and are ignored.
    if(fieldId < NextFieldId)
        editSField(BitVector(1) << fieldId);
}

void Geometry::onFieldsEdited(ConstFieldMaskArg whichField)
{
    Inherited::onFieldsEdited(whichField);
    // An edit of the material alone leaves the vertex data as it was, so the GL side is not
    // notified; a mask that combines it with another field still gets through.
    if((whichField & ~MaterialFieldMask) != 0)
        geometryGLChanged(this);
}

void Geometry::dump(UInt32 uiIndent, const BitVector) const
{
    const std::string indent(uiIndent, ' ');
    SLOG << indent << "Geometry: " << (getTypes() != nullptr ? getTypes()->size() : 0) << " primitives, "
         << (getPositions() != nullptr ? getPositions()->size() : 0) << " positions, "
         << (isSingleIndex() ? "single" : "multi") << " index" << std::endl;
    for(UInt32 slot = 0; slot < _mfProperties.size(); ++slot)
    {
        if(_mfProperties[slot] == nullptr)
            continue;
        SLOG << indent << "  slot " << slot << ": " << _mfProperties[slot]->getType().getName() << " "
             << _mfProperties[slot]->size() << " values" << std::endl;
    }
}

} // namespace OSG
