// The normals of imported meshes whose file gives none, made from their faces by the rule of the
// import library's smooth-normal step, in time linear in the faces however many meet at a corner.
// A face corner takes the normalised sum of the unit normals of the faces around its position
// whose normal lies within the smoothing angle of its own face's: smooth where faces meet at a
// small angle, each face's own over sharper edges. The faces are the file's polygons, before they
// are cut into triangles, each with its one normal (Newell's: the direction of its area, whatever
// its shape), so that a polygon counts once at each of its corners as it did when the import
// library gave each polygon corner a vertex of its own: summed per triangle, the two triangles of
// a quad weighed twice at the corners they share and tilted the normals of a smooth model of
// quads (5.1 degrees on a prism of 12 quads, 2.6 on a sphere of 16 x 8). The faces around a vertex
// are known from the indices. Vertices of one position are found through tables of positions
// (equal ones, and ones closer than 1e-4 of the mesh's size as the import library takes them, but
// for vertices of a fine part, closer to each other by their edges than that): the two sides of a
// seam of texture coordinates, even written a hair apart, and the corners of a reader that gives
// each face corners of its own. The import library's step searches every corner's neighbours by
// position instead, which grows faster than the faces where they share corners, and gives a vertex
// that several faces list one normal only (that of the last of them), so faces meeting at a sharp
// edge were lit by their neighbours' normals.
#pragma once

#include "OSGBaseTypes.h"

#include <vector>

struct aiMesh;
struct aiScene;

namespace OSG
{

namespace MeshNormals
{

// Up to this many face corners at one position, each face is compared with each other (faces of
// one normal, as in flat parts, once). Beyond, the faces' normals are summed in cells on the
// sphere of directions (CellsPerEdge x CellsPerEdge on each side of a cube, of equal angles: 7.5
// degrees), the cells that hold faces compared with each other by their mean normals, and every
// corner whose face falls in a cell takes that cell's normal: a position keeps at most one vertex
// per cell, and costs a comparison per pair of its cells that hold faces however many faces it has
// (around a cone's tip of a million faces, a few dozen cells). There the cells' normals lie within
// about 5 degrees of the face-by-face rule's (2 on average); flat parts and sharp edges are kept.
constexpr UInt32 ExactCorners = 256;
constexpr UInt32 CellsPerEdge = 12;

// Gives `mesh`, a mesh of polygons (triangles among them) without normals, the normals of its faces
// by the rule above, with one vertex per vertex and normal (a vertex where faces meet at a sharp
// edge becomes one per side), in the order the faces first list them; everything else the mesh
// holds per vertex follows its vertex. A face without area (no normal) adds nothing, and its
// corners get a normal of zero. False, with the mesh as it was, for a mesh that has normals, a
// point or a line among its faces, or vertices that cannot be laid out anew (OSGMeshCorners.h).
bool makeNormals(aiMesh& mesh, float smoothingDegrees);

// makeNormals for each mesh of `scene` that has no normals; the meshes given them.
std::vector<aiMesh*> makeMissingNormals(aiScene& scene, float smoothingDegrees);

} // namespace MeshNormals

} // namespace OSG
