// Building blocks of the geometry functions: the vertex stream the primitives list (as
// PrimitiveIterator cuts it), the indices each slot reads it through, and the two ways
// of writing a geometry back: replacing its primitives by a selection of the old stream
// vertices, and storing a per-vertex attribute into a slot.
#pragma once

#include "OSGGeometry.h"
#include "OSGGeoProperties.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace OSG
{
namespace GeoStream
{

// An index that names no data.
const UInt32 NoIndex = 0xFFFFFFFFu;

struct Run
{
    UInt32 type;
    UInt32 begin;  // first stream vertex
    UInt32 length; // vertices
};

// True when `geo` exists and has positions; logs a warning naming `function` otherwise.
bool usable(const Geometry* geo, const char* function);

// The primitives of `geo`, and the number of stream vertices they cover.
std::vector<Run> collectRuns(const Geometry* geo);
UInt32           streamLength(const std::vector<Run>& runs);
// The number of stream vertices of `geo`; 0 with a warning naming `function` (the
// geometry is then left as it is: rebuilding it from no primitives would drop its data).
UInt32 streamLengthOrWarn(const Geometry* geo, const char* function);

// The slots holding a property.
std::vector<UInt16> usedSlots(const Geometry* geo);

// For stream vertices 0 .. n-1 the index into the property of `slot` (NoIndex where the
// slot's index list is too short; indices past the property's data are kept).
std::vector<UInt32> slotIndices(const Geometry* geo, UInt16 slot, UInt32 n);

// A dense vertex id per stream vertex, and the first stream vertex of each id.
struct VertexIds
{
    std::vector<UInt32> id;
    std::vector<UInt32> first;
};
// Stream vertices are one vertex when every used slot reads the same indices for them.
VertexIds identifyByIndices(const Geometry* geo, UInt32 n);
// Stream vertices are one vertex when every used slot holds the same values for them.
VertexIds identifyByValues(const Geometry* geo, UInt32 n);

// An empty property of the type of `prototype`.
GeoVectorPropertyTransitPtr emptyLike(const GeoVectorProperty* prototype);

// Makes every used slot hold one value per vertex id (taken from each id's first stream
// vertex) and read through one new index holding the ids: the geometry's single index.
void storeSingleIndexed(Geometry* geo, UInt32 n, const VertexIds& ids);

// Replaces the primitives by `types`/`lengths`; new stream vertex j is old stream vertex
// `selection[j]`. Every slot keeps reading what it read (indices are rewritten, shared
// indices stay shared).
void replacePrimitives(Geometry* geo, const std::vector<UInt32>& selection, const std::vector<UInt32>& types,
                       const std::vector<UInt32>& lengths);

// Stores one value per stream vertex into `slot` (never the positions). When the values
// follow the positions' index they are stored per position and the slot gets no index
// of its own; otherwise equal values are stored once and the slot gets its own index.
template <class PropertyT>
void storeAttribute(Geometry* geo, UInt16 slot, const std::vector<typename PropertyT::StoredType>& values)
{
    typedef typename PropertyT::StoredType ValueT;
    const UInt32                           n         = UInt32(values.size());
    const std::vector<UInt32>              posIndex  = slotIndices(geo, Geometry::PositionsIndex, n);
    const SizeT                            positions = geo->getPositions() != nullptr ? geo->getPositions()->size() : 0;

    auto same = [](const ValueT& a, const ValueT& b) { return std::memcmp(&a, &b, sizeof(ValueT)) == 0; };

    std::vector<ValueT> perPosition(positions, ValueT());
    std::vector<bool>   set(positions, false);
    bool                followsPositions = true;
    for(UInt32 i = 0; i < n && followsPositions; ++i)
    {
        const UInt32 p = posIndex[i];
        if(p >= positions || (set[p] && !same(perPosition[p], values[i])))
            followsPositions = false;
        else
        {
            perPosition[p] = values[i];
            set[p]         = true;
        }
    }

    RefCountPtr<PropertyT, RecordedRefCountPolicy> property(PropertyT::create());
    if(followsPositions)
    {
        property->editField().setValues(perPosition);
        geo->setProperty(property, slot);
        geo->setIndex(nullptr, slot);
        return;
    }

    GeoUInt32PropertyRecPtr                 index = GeoUInt32Property::create();
    std::unordered_map<std::string, UInt32> known;
    auto&                                   stored = property->editField();
    auto&                                   ids    = index->editField();
    ids.reserve(n);
    for(const ValueT& v : values)
    {
        auto inserted =
            known.emplace(std::string(reinterpret_cast<const char*>(&v), sizeof(ValueT)), UInt32(stored.size()));
        if(inserted.second)
            stored.push_back(v);
        ids.push_back(inserted.first->second);
    }
    geo->setProperty(property, slot);
    geo->setIndex(index, slot);
}

} // namespace GeoStream
} // namespace OSG
