#pragma once
// Custom vertex properties sent into geometry slots: the mapping the user chose in the
// property-mapping dialog, and its application to a geometry built from a PLY file.

#include "OSGGeometry.h"

#include <cstddef>
#include <string>
#include <vector>

class PlyCustomValues;
class PlyVertexArrays;

// One checked row of the dialog: a custom property, the slot it fills ("PositionsIndex",
// "NormalsIndex", "ColorsIndex", "SecondaryColorsIndex", "TexCoordsIndex" .. "TexCoords7Index")
// and the component it becomes ("X", "Y" or "Z").
struct PlyMappingEntry
{
    std::string property;
    std::string slot;
    std::string component;
    bool operator==(const PlyMappingEntry& other) const
    {
        return property == other.property && slot == other.slot && component == other.component;
    }
};

using PlyPropertyMapping = std::vector<PlyMappingEntry>;

// Builds one three-component property per slot named by the mapping, from the custom values of
// every vertex (value k of a vertex belongs to mapping entry k), and attaches it to the geometry
// in place of what the slot held.
void applyPlyPropertyMapping(OSG::Geometry* geometry, const PlyPropertyMapping& mapping, const PlyCustomValues& values,
                             std::size_t vertexCount);

// Writes the values mapped to "PositionsIndex" into the vertex records' positions, so that normals
// computed from the records see them (a file whose positions are custom properties).
void copyPlyMappedPositions(PlyVertexArrays& vertices, const PlyPropertyMapping& mapping,
                            const PlyCustomValues& values);
