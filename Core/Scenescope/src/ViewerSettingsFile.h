#pragma once
// Readers of the viewer settings file "settings.txt": cluster settings and stereo mode from the
// user file, else the default file; indirect rendering from the user file only. Lines starting
// with "#" (after blanks) are comments; keys are found anywhere in a line, the first word of a
// line is always the key. A file is read only when it is a regular file of at most
// Util::RegularFile::MaxSettingsBytes; a user file that is not is reported and skipped.

#include "ConfigFileLocation.h"
#include "ViewerOptions.h"

#include <functional>

ClusterSettings readClusterSettings(const ConfigFileLocation& location);
int readStereoMode(const ConfigFileLocation& location);
bool readIndirectRendering(const ConfigFileLocation& location);

// Everything a viewer plug-in instance takes from the settings file when it is built.
struct ViewerSettings
{
    ClusterSettings cluster;
    int stereoMode = STEREO_NONE;
    bool indirectRendering = false;
};

// The three settings read one after the other: cluster, stereo, indirect. Each reader asks `locate`
// for the file anew, as each reads it by itself.
ViewerSettings readViewerSettings(const std::function<ConfigFileLocation()>& locate);
