// A scene-file format of the scene-file handler, known by its file suffixes: what it
// supports (read, write) and the reading and writing itself.
#pragma once

#include "OSGNode.h"

#include <string>
#include <vector>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING SceneFileType
{
  public:
    enum Flags
    {
        OSG_READ_SUPPORTED  = 1,
        OSG_WRITE_SUPPORTED = 2
    };

    virtual ~SceneFileType();

    SceneFileType(const SceneFileType&)            = delete;
    SceneFileType& operator=(const SceneFileType&) = delete;

    virtual const Char8* getName() const = 0;
    // Lower-case suffixes without the dot.
    const std::vector<std::string>& getSuffixList() const { return _suffixes; }
    UInt32                          getFlags() const { return _flags; }

    // The scene of an existing file, or null after logging why not. Only regular files
    // are read (RegularFile: not named pipes, devices or folders), of at most
    // SceneFileHandler::getMaxFileBytes(). The default (for formats that cannot be read)
    // fails.
    virtual NodeTransitPtr read(const std::string& path) const;
    // False after logging why the file could not be written. The default (for formats
    // that cannot be written) fails.
    virtual bool write(Node* node, const std::string& path) const;

  protected:
    SceneFileType(std::vector<std::string> suffixes, UInt32 flags);

  private:
    std::vector<std::string> _suffixes;
    UInt32                   _flags;
};

} // namespace OSG
