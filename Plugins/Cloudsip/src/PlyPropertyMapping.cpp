/*
 * Sends custom vertex values into geometry slots as three-component float properties, and can also
 * put them into the vertex records' positions. Mapping entries are grouped by slot name, then each
 * group fills one new property that replaces the slot's content. Both public functions rely on
 * entry k of the mapping being value k of every vertex, and change nothing when the counts differ.
 */
#include "PlyPropertyMapping.h"

#include "Logger.h"
#include "OSGGeoVec3fProperty.h"
#include "PlyRecords.h"

#include <map>

namespace {

struct SlotName
{
    const char* name;
    OSG::UInt16 slot;
};

const SlotName slotNames[] = {
    {"PositionsIndex", OSG::Geometry::PositionsIndex},   {"NormalsIndex", OSG::Geometry::NormalsIndex},
    {"ColorsIndex", OSG::Geometry::ColorsIndex},         {"SecondaryColorsIndex", OSG::Geometry::SecondaryColorsIndex},
    {"TexCoordsIndex", OSG::Geometry::TexCoordsIndex},   {"TexCoords1Index", OSG::Geometry::TexCoords1Index},
    {"TexCoords2Index", OSG::Geometry::TexCoords2Index}, {"TexCoords3Index", OSG::Geometry::TexCoords3Index},
    {"TexCoords4Index", OSG::Geometry::TexCoords4Index}, {"TexCoords5Index", OSG::Geometry::TexCoords5Index},
    {"TexCoords6Index", OSG::Geometry::TexCoords6Index}, {"TexCoords7Index", OSG::Geometry::TexCoords7Index},
};

// Returns int rather than the slot's own type so that -1 can mean an unknown name.
int slotOf(const std::string& name)
{
    for (const SlotName& s : slotNames)
        if (name == s.name)
            return s.slot;
    return -1;
}

int componentOf(const std::string& name)
{
    if (name == "X")
        return 0;
    if (name == "Y")
        return 1;
    if (name == "Z")
        return 2;
    return -1;
}

// One slot of the mapping: its new property and the mapping entries that fill it.
struct MappedSlot
{
    OSG::GeoVec3fPropertyRecPtr property;
    // Numbers of mapping entries, which are also the positions of their values within each vertex.
    std::vector<std::size_t> entries;
};

} // namespace

void applyPlyPropertyMapping(OSG::Geometry* geometry, const PlyPropertyMapping& mapping, const PlyCustomValues& values,
                             std::size_t vertexCount)
{
    VLOG_INFO << "----------- PLY - Loader -----------";
    VLOG_INFO << "Parsing Custom Elements: [Item] -> [Index::Slot]: ";
    // PlyCustomValues::get finds a value at vertex * entryCount + entry, so another entry count
    // would pick values of the wrong vertex or property.
    if (values.entryCount() != mapping.size()) {
        VLOG_ERROR << "The custom values were read for another mapping; no custom property is applied.";
        return;
    }

    std::map<std::string, MappedSlot> mappedSlots; // ordered by slot name
    for (std::size_t k = 0; k < mapping.size(); ++k) {
        const PlyMappingEntry& entry = mapping[k];
        VLOG_INFO << "[" << entry.property << "] -> [" << entry.slot << "::" << entry.component << "]";
        // A rejected entry is skipped but still uses up its number k, so the entries after it keep
        // their own values.
        if (slotOf(entry.slot) < 0 || componentOf(entry.component) < 0) {
            VLOG_WARN << "Unknown geometry slot or component '" << entry.slot << "::" << entry.component
                      << "'; the property " << entry.property << " is not used.";
            continue;
        }
        MappedSlot& slot = mappedSlots[entry.slot];
        if (!slot.property)
            slot.property = OSG::GeoVec3fProperty::create();
        slot.entries.push_back(k);
    }

    for (auto& [name, slot] : mappedSlots) {
        // A slot has three components: more entries would leave no place for the rest.
        if (slot.entries.size() > 3) {
            VLOG_WARN << slot.entries.size() << " properties are mapped to " << name
                      << "; only the first three are used.";
            slot.entries.resize(3);
        }
        auto& target = slot.property->editField().getValues();
        target.reserve(vertexCount);
        for (std::size_t r = 0; r < vertexCount; ++r) {
            // Components no entry names stay 0: a slot with only X mapped gets (v, 0, 0). When two
            // entries name the same component, the later one wins.
            OSG::Vec3f value(0.0f, 0.0f, 0.0f);
            for (std::size_t k : slot.entries)
                value[componentOf(mapping[k].component)] = plyValueToFloat(values.get(r, k));
            target.push_back(value);
        }

        // Names were checked before they entered the map, so slotOf cannot give -1 here.
        const auto index = static_cast<OSG::UInt16>(slotOf(name));
        geometry->setProperty(slot.property, index);
        // A slot with an index of its own (the texture coordinates of a textured mesh) now holds
        // one value per vertex: it follows the vertex index like the others.
        if (geometry->getIndex(index) && geometry->getIndex(index) != geometry->getIndices())
            geometry->setIndex(nullptr, index);
    }
    VLOG_INFO << "----------- PLY - Loader -----------";
}

// Needs the vertex arrays and custom values completed first: size() is the announced vertex count,
// not the number of positions stored so far. Components no entry names keep the position already
// there.
void copyPlyMappedPositions(PlyVertexArrays& vertices, const PlyPropertyMapping& mapping, const PlyCustomValues& values)
{
    if (values.entryCount() != mapping.size())
        return;
    std::size_t used = 0; // as when the slot is filled: its first three entries
    for (std::size_t k = 0; k < mapping.size() && used < 3; ++k) {
        const int component = componentOf(mapping[k].component);
        if (mapping[k].slot != "PositionsIndex" || component < 0)
            continue;
        // Counted only after the check, since the entries skipped here never reach the position
        // slot's list either.
        ++used;
        for (std::size_t r = 0; r < vertices.size(); ++r)
            vertices.positions[r][component] = plyValueToFloat(values.get(r, k));
    }
}
