#pragma once
// Writing a node into a file through the first writer plug-in whose filter names the file's suffix,
// shared by the commands that save.

#include "Logger.h"
#include "OSGNode.h"

#include <string>

class IOSGModel;

namespace MODCMD {

// True when a writer wrote the file. A missing writer is logged at `missingWriterLevel`, a writer's
// failure (false or an exception) at ERROR; each line starts with `who`.
bool writeThroughPlugin(IOSGModel& model, OSG::NodeRecPtr node, const std::string& path, const char* who,
                        Logger::Level missingWriterLevel);

} // namespace MODCMD
