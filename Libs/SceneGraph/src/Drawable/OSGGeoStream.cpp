/*
 * Rewrites the indexing of a geometry in terms of its vertex stream, the sequence of vertices that
 * the primitive lengths cut into primitives. collectRuns and streamLength measure the stream, and
 * slotIndices resolves what each slot reads at each stream vertex. The identify functions build on
 * that to number equal vertices, and storeSingleIndexed turns such a numbering into compact
 * properties behind one shared index. replacePrimitives goes the other way: it keeps the property
 * values and rewrites indices, types and lengths. Both writers finish reading the old indices
 * before they change the geometry.
 */
#include "OSGGeoStream.h"

#include "OSGLog.h"

#include <map>

namespace OSG
{
namespace GeoStream
{

bool usable(const Geometry* geo, const char* function)
{
    if(geo == nullptr)
    {
        SWARNING << function << ": no geometry given" << std::endl;
        return false;
    }
    if(geo->getPositions() == nullptr)
    {
        SWARNING << function << ": the geometry has no positions" << std::endl;
        return false;
    }
    return true;
}

std::vector<Run> collectRuns(const Geometry* geo)
{
    std::vector<Run> runs;
    for(PrimitiveIterator it = geo->beginPrimitives(); it != geo->endPrimitives(); ++it)
        runs.push_back(Run{it.getType(), UInt32(it.getIndex(0u)), it.getLength()});
    return runs;
}

// The last run alone gives the length, which relies on runs being in stream order: a last run with
// begin 3 and length 4 means 7 stream vertices.
UInt32 streamLength(const std::vector<Run>& runs)
{
    return runs.empty() ? 0 : runs.back().begin + runs.back().length;
}

UInt32 streamLengthOrWarn(const Geometry* geo, const char* function)
{
    const UInt32 n = streamLength(collectRuns(geo));
    if(n == 0)
        SWARNING << function << ": the geometry has no primitives; left as it is" << std::endl;
    return n;
}

std::vector<UInt16> usedSlots(const Geometry* geo)
{
    std::vector<UInt16> slots;
    for(UInt32 slot = 0; slot < geo->getMFProperties()->size(); ++slot)
    {
        if(geo->getProperty(UInt16(slot)) != nullptr)
            slots.push_back(UInt16(slot));
    }
    return slots;
}

// Element i tells which value of the slot stream vertex i reads. An unindexed slot reads value i
// itself, and a stream longer than the index yields NoIndex for the excess instead of reading past
// its end.
std::vector<UInt32> slotIndices(const Geometry* geo, UInt16 slot, UInt32 n)
{
    std::vector<UInt32>        result(n);
    const GeoIntegralProperty* index = geo->getEffectiveIndex(slot);
    for(UInt32 i = 0; i < n; ++i)
    {
        if(index == nullptr)
            result[i] = i;
        else
            result[i] = i < index->size() ? index->getValue<UInt32>(i) : NoIndex;
    }
    return result;
}

namespace
{
// Dense ids for the keys of stream vertices 0 .. n-1.
template <class KeyFunctionT> VertexIds identify(UInt32 n, KeyFunctionT key)
{
    VertexIds                               ids;
    std::unordered_map<std::string, UInt32> known;
    ids.id.resize(n);
    for(UInt32 i = 0; i < n; ++i)
    {
        // The candidate id is the number of distinct keys so far, and emplace keeps the existing
        // id when the key is known. Keys A, B, A, C give id 0, 1, 0, 2 and first 0, 1, 3, so ids
        // stay dense and first[id] is a stream vertex carrying that key.
        auto inserted = known.emplace(key(i), UInt32(ids.first.size()));
        if(inserted.second)
            ids.first.push_back(i);
        ids.id[i] = inserted.first->second;
    }
    return ids;
}

// Keys are compared as raw bytes, so 0.0 and -0.0 count as different. Each slot adds the same
// number of bytes for every vertex, so concatenated parts cannot be confused.
template <class T> void appendBytes(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}
} // namespace

// Two stream vertices are equal here when they read the same index in every used slot. Equal
// values stored at different indices stay separate.
VertexIds identifyByIndices(const Geometry* geo, UInt32 n)
{
    std::vector<std::vector<UInt32>> indices;
    for(UInt16 slot : usedSlots(geo))
        indices.push_back(slotIndices(geo, slot, n));
    return identify(n, [&](UInt32 i) {
        std::string key;
        for(const std::vector<UInt32>& slotIndex : indices)
            appendBytes(key, slotIndex[i]);
        return key;
    });
}

// Compares the values read, widened to MaxTypeT, so duplicates stored at different indices get one
// id. The match is exact, without a tolerance.
VertexIds identifyByValues(const Geometry* geo, UInt32 n)
{
    std::vector<std::pair<const GeoVectorProperty*, std::vector<UInt32>>> slots;
    for(UInt16 slot : usedSlots(geo))
        slots.emplace_back(geo->getProperty(slot), slotIndices(geo, slot, n));
    return identify(n, [&](UInt32 i) {
        std::string key;
        for(const auto& slot : slots)
        {
            GeoVectorProperty::MaxTypeT value;
            slot.first->getGenericValue(value, slot.second[i]);
            appendBytes(key, value);
        }
        return key;
    });
}

// Copies the prototype of the concrete type instead of the given property, which keeps the type
// without copying this property's values. The result is null when the type has no prototype or the
// cast fails, so callers must check it.
GeoVectorPropertyTransitPtr emptyLike(const GeoVectorProperty* prototype)
{
    const FieldContainer* empty = prototype->getType().getPrototype();
    return empty != nullptr ? dynamic_pointer_cast<GeoVectorProperty>(empty->shallowCopy())
                            : GeoVectorPropertyTransitPtr();
}

// Stores one value per id in each slot and uses ids.id as the index for all of them. With ids 0,
// 1, 2, 2, 1, 3, each new property gets four values and the index six entries. The stream keeps
// its length, so types and lengths remain valid.
void storeSingleIndexed(Geometry* geo, UInt32 n, const VertexIds& ids)
{
    // Slots sharing a property and an index keep sharing the new property.
    typedef std::pair<const GeoVectorProperty*, const GeoIntegralProperty*> Source;
    std::map<Source, GeoVectorPropertyRecPtr>                               made;
    std::vector<std::pair<UInt16, GeoVectorPropertyRecPtr>>                 slots;

    for(UInt16 slot : usedSlots(geo))
    {
        const GeoVectorProperty* prop = geo->getProperty(slot);
        Source                   source(prop, geo->getEffectiveIndex(slot));
        auto                     found = made.find(source);
        if(found == made.end())
        {
            GeoVectorPropertyRecPtr values = emptyLike(prop);
            if(values == nullptr)
                continue;
            const std::vector<UInt32> index = slotIndices(geo, slot, n);
            values->reserve(ids.first.size());
            GeoVectorProperty::MaxTypeT value;
            // One representative per id is enough because vertices with the same id are expected
            // to agree in every slot. Appending in id order puts the value of id k at position k.
            for(UInt32 first : ids.first)
            {
                prop->getGenericValue(value, index[first]);
                values->pushGenericValue(value, prop->getDimension());
            }
            found = made.emplace(source, values).first;
        }
        slots.emplace_back(slot, found->second);
    }

    GeoUInt32PropertyRecPtr index = GeoUInt32Property::create();
    index->editField().setValues(ids.id);
    // setIndices also removes the slots' own indices, so it has to come after the last slotIndices
    // call. The new properties are then read through this index alone.
    geo->setIndices(index);
    for(const auto& slot : slots)
        geo->setProperty(slot.second, slot.first);
}

// The selection lists old stream positions in their new order. With selection 0, 1, 2, 0, 2, 3, an
// old index 5, 6, 7, 8 becomes 5, 6, 7, 5, 7, 8. The lengths must cut the selection into
// primitives, one type per length.
void replacePrimitives(Geometry* geo, const std::vector<UInt32>& selection, const std::vector<UInt32>& types,
                       const std::vector<UInt32>& lengths)
{
    // One rewritten index per old index, so shared indices stay shared.
    std::map<const GeoIntegralProperty*, GeoIntegralPropertyRecPtr> rewritten;
    auto rewrite = [&](const GeoIntegralProperty* old) -> GeoIntegralProperty* {
        GeoIntegralPropertyRecPtr& made = rewritten[old];
        if(made == nullptr)
        {
            GeoUInt32PropertyRecPtr index = GeoUInt32Property::create();
            auto&                   field = index->editField();
            field.reserve(selection.size());
            for(UInt32 s : selection)
                field.push_back(old == nullptr ? s : (s < old->size() ? old->getValue<UInt32>(s) : NoIndex));
            made = index;
        }
        return made;
    };

    // Slot 0 is left out because it needs a new index even when it had none. Other slots without
    // their own index stay that way and follow the positions' index.
    std::vector<std::pair<UInt16, GeoIntegralProperty*>> own;
    for(UInt32 slot = 1; slot < geo->getMFPropIndices()->size(); ++slot)
    {
        if(const GeoIntegralProperty* index = geo->getIndex(UInt16(slot)))
            own.emplace_back(UInt16(slot), rewrite(index));
    }
    // A geometry without a positions index reads its stream directly: the selection
    // itself becomes the index.
    GeoIntegralProperty* positionsIndex = rewrite(geo->getIndices());

    GeoUInt8PropertyRecPtr  newTypes   = GeoUInt8Property::create();
    GeoUInt32PropertyRecPtr newLengths = GeoUInt32Property::create();
    for(UInt32 t : types)
        newTypes->push_back(UInt8(t));
    newLengths->editField().setValues(lengths);

    // The new indices are all built by now, so replacing an old one cannot affect a later rewrite.
    // The map holds references to them until the geometry has taken them over.
    geo->setTypes(newTypes);
    geo->setLengths(newLengths);
    geo->setIndex(positionsIndex, Geometry::PositionsIndex);
    for(const auto& slot : own)
        geo->setIndex(slot.second, slot.first);
}

} // namespace GeoStream
} // namespace OSG
