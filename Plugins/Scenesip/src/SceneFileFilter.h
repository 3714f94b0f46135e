#pragma once
// The file-dialog filter of the scene-file plug-ins: one entry per suffix of the scene-file
// handler, "<suffix> (*.<suffix>)", joined by ";;", in the handler's order.

#include "OSGBaseTypes.h"

#include <string>

// flags: OSG::SceneFileType::OSG_READ_SUPPORTED (1) or OSG_WRITE_SUPPORTED (2).
std::string sceneFileFilter(OSG::UInt32 flags);
