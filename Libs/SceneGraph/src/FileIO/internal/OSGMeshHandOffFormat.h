// The layout of the mesh import helper's hand-off (OSGMeshHandOff.h), shared by its writer
// and its reader. In order, in the machine's byte order (both sides are one build):
//   the magic bytes;
//   the node count, then per node in depth-first order: its parent's index (none for the
//   first), name, matrix, mesh count and mesh indices;
//   the mesh count, then per mesh: name, material index, vertex count, flags, positions,
//   normals, colours and texture coordinate sets (each with its component count) as the
//   flags say, the face count, the index count, each face's index count and the indices;
//   the material count, then per material: flags, a bit for each row of the material table
//   (OSGMeshMaterial.h) it holds, and the values of those rows in the table's order (a text as
//   a name, a colour as three floats, a number as a float);
//   the image count, then per image: name, width, height, format hint and its bytes;
//   the end mark.
// A name is its length (4 bytes) and its bytes; counts are 4 bytes, the index count 8.
#pragma once

#include "OSGBaseTypes.h"

#include <assimp/scene.h>

#include <type_traits>

namespace OSG
{

namespace MeshHandOff
{

namespace Format
{

static_assert(std::is_same<ai_real, float>::value, "the hand-off holds the import library's single precision");
static_assert(sizeof(aiVector3D) == 12 && sizeof(aiColor3D) == 12 && sizeof(aiColor4D) == 16 && sizeof(aiTexel) == 4,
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

} // namespace Format

} // namespace MeshHandOff

} // namespace OSG
