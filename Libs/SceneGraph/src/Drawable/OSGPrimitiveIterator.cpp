/*
 * Steps through a geometry's primitives by keeping a running offset into its vertex stream, and
 * maps stream vertices to property values through the slots' indices. load() sets up the current
 * primitive and clears `_geo` at the end, which the other methods take as the end mark.
 */
#include "OSGPrimitiveIterator.h"

#include "OSGGeometry.h"

#include <algorithm>

namespace OSG
{

Int32 getGeoPropertyIndex(const Geometry* geo, UInt16 slot, UInt32 streamIndex)
{
    const GeoVectorProperty* prop = geo->getProperty(slot);
    if(prop == nullptr)
        return -1;
    // Without an index the stream index addresses the property directly.
    SizeT                      i     = streamIndex;
    const GeoIntegralProperty* index = geo->getEffectiveIndex(slot);
    if(index != nullptr)
    {
        if(streamIndex >= index->size())
            return -1;
        i = index->getValue<UInt32>(streamIndex);
    }
    return i < prop->size() ? Int32(i) : -1;
}

PrimitiveIterator::PrimitiveIterator()
    : _geo(nullptr), _types(nullptr), _lengths(nullptr), _primCount(0), _available(0), _primIndex(0), _offset(0),
      _type(0), _length(0)
{}

PrimitiveIterator::PrimitiveIterator(const Geometry* geo) : PrimitiveIterator()
{
    // Returning here leaves the state of the delegated default constructor, which is the end.
    if(geo == nullptr || geo->getTypes() == nullptr || geo->getPositions() == nullptr)
        return;

    _geo     = geo;
    _types   = geo->getTypes();
    _lengths = geo->getLengths();

    const GeoIntegralProperty* posIndex = geo->getIndices();
    _available                          = UInt32(posIndex != nullptr ? posIndex->size() : geo->getPositions()->size());

    // Without lengths, the first type covers all the data.
    _primCount =
        UInt32(_lengths != nullptr ? std::min(_types->size(), _lengths->size()) : std::min<SizeT>(_types->size(), 1));
    load();
}

void PrimitiveIterator::load()
{
    // Data used up ends the walk even if types remain. It also guarantees that the subtraction
    // below is above zero.
    if(_primIndex >= _primCount || _offset >= _available)
    {
        _geo = nullptr;
        return;
    }
    _type   = _types->getValue<UInt32>(_primIndex);
    _length = _lengths != nullptr ? _lengths->getValue<UInt32>(_primIndex) : _available;
    // Compared by subtraction, since `_offset + _length` could overflow. With 10 vertices
    // available and an offset of 8, a length of 4 becomes 2. A length of zero is kept, so callers
    // may meet empty primitives.
    if(_length > _available - _offset)
        _length = _available - _offset;
}

PrimitiveIterator& PrimitiveIterator::operator++()
{
    if(_geo == nullptr)
        return *this;
    // Adds the length as cut, so the offset never passes `_available`.
    _offset += _length;
    ++_primIndex;
    load();
    return *this;
}

bool PrimitiveIterator::operator==(const PrimitiveIterator& other) const
{
    // All ends are equal, whichever geometry they came from.
    if(isAtEnd() || other.isAtEnd())
        return isAtEnd() == other.isAtEnd();
    return _geo == other._geo && _primIndex == other._primIndex;
}

Int32 PrimitiveIterator::getPropertyIndex(UInt16 slot, UInt32 which) const
{
    if(_geo == nullptr || which >= _length)
        return -1;
    return getGeoPropertyIndex(_geo, slot, _offset + which);
}

Int32 PrimitiveIterator::getPositionIndex(UInt32 which) const
{
    return getPropertyIndex(Geometry::PositionsIndex, which);
}

Pnt3f PrimitiveIterator::getPosition(UInt32 which) const
{
    Int32 i = getPositionIndex(which);
    // A missing position gives a default point, so callers that must tell the difference should
    // check getPositionIndex() first.
    return i < 0 ? Pnt3f() : _geo->getPositions()->getValue<Pnt3f>(SizeT(i));
}

} // namespace OSG
