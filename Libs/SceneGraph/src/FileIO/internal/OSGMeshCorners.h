// Faces of an imported mesh that share corners, given corners of their own before the import
// library makes the mesh's normals: it gives a corner the normal of the last face listing it, so
// faces meeting at a sharp edge would be lit by their neighbours' normals (a cube whose faces
// share its 8 corners would show faces lit edge-on, black under a headlight).
#pragma once

#include "OSGBaseTypes.h"

struct aiMesh;
struct aiScene;

namespace OSG
{

// Whether two face corners of `mesh` list the same vertex. Found without copying anything of the
// mesh.
bool sharesCorners(const aiMesh& mesh);

// Gives every face corner of `mesh` a vertex of its own, with all the mesh holds per vertex of
// the vertex it listed: positions, normals, tangents, colours, texture coordinates, the same of
// its morph targets, and its bones' weights. Vertices no face lists are left out. False, with the
// mesh as it was, when its faces list vertices it does not have, its morph targets have another
// number of vertices, or its corners are more than a mesh may have.
bool giveFacesOwnCorners(aiMesh& mesh);

// Gives the faces of every mesh of `scene` whose normals are still to be made (a mesh of faces
// without normals) corners of their own where they share some; the normals made from the faces
// then join again what is alike. Other meshes are left as they are. The meshes changed.
UInt32 separateSharedCorners(aiScene& scene);

} // namespace OSG
