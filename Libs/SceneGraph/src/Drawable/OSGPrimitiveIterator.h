// Walks the primitives of a geometry (one per types entry) and reads the vertices of
// each, through the slots' indices. Primitives reaching past the index or position data
// are cut short there, so every stream index it gives is backed by data.
#pragma once

#include "OSGColor.h"
#include "OSGVector.h"

namespace OSG
{

class Geometry;
class GeoIntegralProperty;
class GeoVectorProperty;

class OSG_SYSTEM_DLLMAPPING PrimitiveIterator
{
  public:
    // The end of every geometry.
    PrimitiveIterator();
    // The first primitive of `geo` (the end when it has none).
    explicit PrimitiveIterator(const Geometry* geo);

    bool               isAtEnd() const { return _geo == nullptr; }
    PrimitiveIterator& operator++();
    bool               operator==(const PrimitiveIterator& other) const;
    bool               operator!=(const PrimitiveIterator& other) const { return !(*this == other); }

    const Geometry* getGeometry() const { return _geo; }
    // The primitive's number.
    UInt32 getIndex() const { return _primIndex; }
    // The OpenGL primitive type.
    UInt32 getType() const { return _type; }
    UInt32 getLength() const { return _length; }

    // Stream index of vertex `which` of the primitive (its position in the index lists).
    Int32 getIndex(UInt32 which) const { return Int32(_offset + which); }
    // Index of vertex `which` into the property of `slot`; -1 when the slot is empty or
    // the index points past its data.
    Int32 getPropertyIndex(UInt16 slot, UInt32 which) const;
    Int32 getPositionIndex(UInt32 which) const;
    Pnt3f getPosition(UInt32 which) const;

  private:
    void load();

    const Geometry*      _geo;
    GeoIntegralProperty* _types;
    GeoIntegralProperty* _lengths;
    UInt32               _primCount;
    UInt32               _available; // vertices the index or position data back
    UInt32               _primIndex;
    UInt32               _offset;
    UInt32               _type;
    UInt32               _length;
};

// Index of stream vertex `streamIndex` into the property of `slot` of `geo`, or -1 as
// for PrimitiveIterator::getPropertyIndex.
OSG_SYSTEM_DLLMAPPING Int32 getGeoPropertyIndex(const Geometry* geo, UInt16 slot, UInt32 streamIndex);

} // namespace OSG
