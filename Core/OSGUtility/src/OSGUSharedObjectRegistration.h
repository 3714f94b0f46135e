#pragma once
// Hands the plug-in libraries to the scene graph's shared-object handler, so the field-container
// types they carry become known by name (scene files, render pipelines).

#include <string>
#include <vector>

namespace OSGU {

// Registers every shared library found in `folders` (a missing folder is logged and skipped). With
// no folders, the plug-in folder beside the program is scanned: the application folder (Qt's
// applicationDirPath, else the folder of the running executable) + "/../Plugins/". The program
// path in argv and the current folder are never used to find libraries, so nothing can be planted
// by starting the program from elsewhere; argc and argv are accepted for the caller's convenience.
// Hosts with a kernel pass its plug-in folder.
void registerSharedObjectFilesWithOpenSG(int argc, char** argv, const std::vector<std::string>& folders);

} // namespace OSGU
