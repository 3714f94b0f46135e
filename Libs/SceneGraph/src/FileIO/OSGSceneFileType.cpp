/*
 * Holds a format's suffixes and flags, and supplies read and write versions that only log a
 * warning and fail, so a format overrides just the directions it supports.
 */
#include "OSGSceneFileType.h"

#include "OSGLog.h"

namespace OSG
{

SceneFileType::SceneFileType(std::vector<std::string> suffixes, UInt32 flags)
    : _suffixes(std::move(suffixes)), _flags(flags)
{}

SceneFileType::~SceneFileType() = default;

NodeTransitPtr SceneFileType::read(const std::string& path) const
{
    SWARNING << getName() << ": cannot read '" << path << "': the format is write-only." << endLog;
    return NodeTransitPtr();
}

bool SceneFileType::write(Node*, const std::string& path) const
{
    SWARNING << getName() << ": cannot write '" << path << "': the format is read-only." << endLog;
    return false;
}

} // namespace OSG
