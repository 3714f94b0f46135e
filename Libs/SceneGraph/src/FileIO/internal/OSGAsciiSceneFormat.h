// The text native scene format ("osg"):
//   #VYR-OSG 1 ascii                   the first line
//   <TypeName> @<id>                   one block per container, the root node first;
//   {                                  ids are distinct numbers > 0
//       <field> = <value>              one line per stored field
//   }
// A value is the field handle's text form (components separated by blanks, strings
// quoted, the entries of multi fields separated by ", ") and runs to the end of the
// line; line breaks inside quotes belong to the value. Pointers are "@<id>" or "null",
// a multi field lists them separated by blanks, attachments as "<binding>:@<id>".
// Fields without a text form cannot be written in this format (the writer says so).
// Lines starting with "#" between blocks are comments.
#pragma once

#include "OSGNode.h"

#include <string>

namespace OSG
{

class SceneFileWriter;

namespace AsciiSceneFormat
{
const Char8 Header[] = "#VYR-OSG 1 ascii";
// The bytes checkStart() looks at: the first line and the line break after it.
const SizeT StartBytes = sizeof(Header);

// Whether `data`, the first `size` bytes of a file (at most StartBytes), can begin a text
// scene file; false with `why` otherwise. A file of another kind is told by them before
// the whole of it is read.
OSG_SYSTEM_DLLMAPPING bool checkStart(const UInt8* data, SizeT size, std::string& why);

// Writes `root` (not null) and all it holds; false with `error` set when a field cannot
// be written or the output fails.
OSG_SYSTEM_DLLMAPPING bool write(Node* root, SceneFileWriter& out, std::string& error);

OSG_SYSTEM_DLLMAPPING NodeTransitPtr read(const UInt8* data, SizeT size, const std::string& source);
} // namespace AsciiSceneFormat

} // namespace OSG
