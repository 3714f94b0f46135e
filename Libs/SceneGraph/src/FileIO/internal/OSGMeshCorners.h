// The vertices of an imported mesh laid out anew: a vertex split into several (one per normal its
// faces give it) or left out, with everything the mesh holds per vertex following it.
#pragma once

#include "OSGBaseTypes.h"

#include <vector>

struct aiMesh;

namespace OSG
{

// Replaces the vertices of `mesh` by new ones: new vertex k is a copy of vertex `source[k]`, with
// all the mesh holds per vertex (positions, normals, tangents, colours, texture coordinates, the
// same of its morph targets, and its bones' weights), and the face corner c, counted through the
// faces in order, lists the new vertex `corners[c]`. Old vertices no new one copies are left out.
// False, with the mesh as it was, when `source` names vertices the mesh does not have or more
// than a mesh may have, `corners` does not give each face corner a new vertex, or the mesh's
// morph targets have another number of vertices.
bool replaceVertices(aiMesh& mesh, const std::vector<unsigned int>& source, const std::vector<unsigned int>& corners);

} // namespace OSG
