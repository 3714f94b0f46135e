// How deep the nodes of a glTF (text or binary) or COLLADA model nest, found without
// recursion before the import library reads the file: it recurses once per level of
// nesting, so a file of a few hundred kilobytes could overflow any stack.
#pragma once

#include "OSGBaseTypes.h"

#include <string>

namespace OSG
{

class RegularFile;

// False with a reason when the file is glTF or COLLADA (known by its content, whatever
// its name) and its nodes nest deeper than `limit` levels (children, or the nodes a
// COLLADA node instances), a node holds itself, or the file's JSON or XML nests deeper
// than `limit`; also when its glTF text is no valid JSON. Other files pass.
OSG_SYSTEM_DLLMAPPING bool checkMeshNesting(const RegularFile& file, UInt32 limit, std::string& reason);

} // namespace OSG
