#pragma once
// Readers of the viewer settings file "settings.txt": cluster settings and stereo mode from the
// user file, else the default file; indirect rendering from the user file only. Lines starting
// with "#" (after blanks) are comments; keys are found anywhere in a line, the first word of a
// line is always the key.

#include "ConfigFileLocation.h"
#include "ViewerOptions.h"

ClusterSettings readClusterSettings(const ConfigFileLocation& location);
int readStereoMode(const ConfigFileLocation& location);
bool readIndirectRendering(const ConfigFileLocation& location);
