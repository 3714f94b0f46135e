#pragma once
// What the header of a PLY file tells the reader: which kinds of vertex data and faces it holds,
// the texture it names, and the vertex properties in header order (for the mapping dialog).

#include "PlyParser.h"

#include <string>
#include <vector>

struct PlyHeaderFlags
{
    bool hasPositions = false;
    bool hasNormals = false;
    bool hasColors = false; // cleared again by "alpha"
    bool hasAlpha = false;
    bool hasTextureFile = false;
    bool hasCustomProperties = false;
    bool hasFaces = false;
    bool hasFaceTexCoords = false;
};

struct PlyVertexPropertyName
{
    std::string name;
    bool standard;
};

struct PlyHeader
{
    PlyHeaderFlags flags;
    std::string textureFileName;
    // Every property of the "vertex" element, in header order.
    std::vector<PlyVertexPropertyName> vertexProperties;
    // Instances of the first "vertex" element (0 without one).
    long vertexCount = 0;
    // Whether "red", "green" or "blue" is declared (whatever "alpha" did to hasColors).
    bool hasRgb = false;
};

// The standard vertex property names, in their fixed order.
const std::vector<std::string>& plyStandardPropertyNames();

// Walks the comments, elements and properties of a header that was read successfully.
PlyHeader scanPlyHeader(p_ply ply, const std::vector<std::string>& standardNames);

// The ten summary lines of the header, at INFO.
void logPlyHeaderSummary(const PlyHeaderFlags& flags);
