// The layout of the mesh import helper's hand-off (OSGMeshHandOff.h), shared by its writer
// and its reader. In order, in the machine's byte order (both sides are one build):
//   the magic bytes;
//   the node count, then per node in depth-first order: its parent's index (none for the
//   first), name, matrix, mesh count and mesh indices;
//   the mesh count, then per mesh: name, material index, vertex count, flags, positions,
//   normals, colours and texture coordinate sets (each with its component count) as the
//   flags say, the face count, the index count, each face's index count and the indices;
//   the material count, then per material: flags and the properties they name;
//   the image count, then per image: name, width, height, format hint and its bytes;
//   the end mark.
// A name is its length (4 bytes) and its bytes; counts are 4 bytes, the index count 8.
#pragma once

#include "OSGBaseTypes.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <type_traits>

namespace OSG
{

namespace MeshHandOff
{

namespace Format
{

static_assert(std::is_same<ai_real, float>::value, "the hand-off holds the import library's single precision");
static_assert(sizeof(aiVector3D) == 12 && sizeof(aiColor4D) == 16 && sizeof(aiTexel) == 4,
              "the hand-off copies the import library's arrays as they lie");

inline constexpr char   Magic[8]    = {'O', 'S', 'G', 'M', 'H', 'O', 'F', '1'};
inline constexpr char   EndMark[4]  = {'E', 'N', 'D', '.'};
inline constexpr UInt32 NoParent    = ~UInt32(0);
inline constexpr UInt32 UVSets      = AI_MAX_NUMBER_OF_TEXTURECOORDS < 8 ? AI_MAX_NUMBER_OF_TEXTURECOORDS : 8;
inline constexpr UInt64 BlockBytes  = 16; // what the allocator adds to each block, counted against the budget
inline constexpr size_t BufferBytes = size_t(1) << 20;

// What a mesh holds besides its positions.
inline constexpr UInt32 HasNormals = 1u << 0;
inline constexpr UInt32 HasColours = 1u << 1;
// Bits 8 to 15: the texture coordinate sets held.

// What a material holds: the properties the conversion reads, each only when the import set it.
inline constexpr UInt32 HasName             = 1u << 0;
inline constexpr UInt32 HasDiffuse          = 1u << 1;
inline constexpr UInt32 HasAmbient          = 1u << 2;
inline constexpr UInt32 HasEmissive         = 1u << 3;
inline constexpr UInt32 HasSpecular         = 1u << 4;
inline constexpr UInt32 HasShininess        = 1u << 5;
inline constexpr UInt32 HasOpacity          = 1u << 6;
inline constexpr UInt32 HasDiffuseTexture   = 1u << 7;
inline constexpr UInt32 HasBaseColorTexture = 1u << 8;

// A material property the hand-off holds, the flag that tells it is there, and where the import
// library keeps it; in the order the hand-off holds them, after the name.
struct MaterialProperty
{
    UInt32       flag;
    const char*  key;
    unsigned int type;
    unsigned int index;
};
inline constexpr MaterialProperty Colours[] = {{HasDiffuse, AI_MATKEY_COLOR_DIFFUSE},
                                               {HasAmbient, AI_MATKEY_COLOR_AMBIENT},
                                               {HasEmissive, AI_MATKEY_COLOR_EMISSIVE},
                                               {HasSpecular, AI_MATKEY_COLOR_SPECULAR}};
inline constexpr MaterialProperty Numbers[] = {{HasShininess, AI_MATKEY_SHININESS}, {HasOpacity, AI_MATKEY_OPACITY}};
// The first texture of each kind.
inline constexpr MaterialProperty Textures[] = {{HasDiffuseTexture, AI_MATKEY_TEXTURE(aiTextureType_DIFFUSE, 0)},
                                                {HasBaseColorTexture, AI_MATKEY_TEXTURE(aiTextureType_BASE_COLOR, 0)}};

} // namespace Format

} // namespace MeshHandOff

} // namespace OSG
