#pragma once
// Phase two of a PLY read: the geometry of the parse records, with its primitive runs, indices
// and a plain or textured material.

#include "OSGGeometry.h"
#include "PlyHeader.h"
#include "PlyRecords.h"

#include <filesystem>
#include <string>

struct PlyGeometrySource
{
    // Taken over by the geometry: the arrays in use are left empty.
    PlyVertexArrays& vertices;
    // Its index list is taken over when every face is of one kind the geometry keeps.
    PlyFaceStore& faces;
    // hasNormals is set when the normals were computed.
    const PlyHeaderFlags& flags;
    bool hasRgb;
    std::string textureFileName;
    // The folder of the PLY file: the texture is read from it.
    std::filesystem::path folder;
};

// Builds the geometry (never null). Faces marked dropped are left out.
OSG::GeometryRecPtr buildPlyGeometry(const PlyGeometrySource& source);

// The texture's path below the PLY file's folder, empty when the name is empty or leads out of it.
std::filesystem::path plyTexturePath(const std::filesystem::path& folder, const std::string& textureFileName);
