// The binary native scene format ("osb"). Layout, all numbers little-endian, strings as
// a UInt32 count (length + 1), the characters and a 0:
//   8 bytes "VYR-OSB\n", UInt32 version (1)
//   UInt32 type count; per type: name, UInt32 field count, per field: name, field type
//   UInt32 container count; per container: UInt32 index into the type table
//     (containers are numbered from 1 in this order; container 1 is the root node)
//   per container, per field of its type entry: UInt32 byte count, then the field's
//     copyToBin data, pointers as container numbers (0 = null)
#pragma once

#include "OSGNode.h"

#include <string>

namespace OSG
{

class SceneFileWriter;

namespace BinarySceneFormat
{
const Char8  Magic[8] = {'V', 'Y', 'R', '-', 'O', 'S', 'B', '\n'};
const UInt32 Version  = 1;
// The bytes checkStart() looks at: the magic and the version.
const SizeT StartBytes = sizeof(Magic) + sizeof(UInt32);

// Whether `data`, the first `size` bytes of a file (at most StartBytes), can begin a
// binary scene file; false with `why` otherwise. A file of another kind is told by them
// before the whole of it is read.
OSG_SYSTEM_DLLMAPPING bool checkStart(const UInt8* data, SizeT size, std::string& why);

// Writes `root` (not null) and all it holds; false with `error` set when a field cannot
// be written or the output fails.
OSG_SYSTEM_DLLMAPPING bool write(Node* root, SceneFileWriter& out, std::string& error);

// The scene of the data, or null after logging why not; `source` names the data in
// messages.
OSG_SYSTEM_DLLMAPPING NodeTransitPtr read(const UInt8* data, SizeT size, const std::string& source);
} // namespace BinarySceneFormat

} // namespace OSG
