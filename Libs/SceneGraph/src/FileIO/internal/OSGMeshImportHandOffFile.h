// The file in the temporary folder that a mesh import's helper hands its scene over in: made
// empty under a name no other import takes, held by a lock while this program imports, and
// removed with what the helper wrote. A program killed during an import cannot remove its
// own: the hand-offs nobody holds are removed as the next one is made.
#pragma once

#include "OSGBaseTypes.h"

#include <string>

namespace OSG
{

namespace MeshImportProcess
{

class HandOffFile
{
  public:
    // Makes the file in TMPDIR (else /tmp) as "osg-mesh-<six letters or digits>.handoff",
    // after removing the hand-offs there that no running import holds; getPath() is empty
    // (errno telling why) when no file could be made.
    HandOffFile();
    ~HandOffFile();
    HandOffFile(const HandOffFile&)            = delete;
    HandOffFile& operator=(const HandOffFile&) = delete;

    const std::string& getPath() const { return _path; }

  private:
    std::string _path;
    int         _held = -1; // the descriptor whose lock holds the file
};

} // namespace MeshImportProcess

} // namespace OSG
