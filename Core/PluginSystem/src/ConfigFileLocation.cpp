/*
 * Builds a plug-in's default and user path by joining the stored parts as plain text, and picks
 * one of the two. Only the choice looks at the disk, and just for existence; the parts themselves
 * are not checked unless the caller asks isValid.
 */
#include "ConfigFileLocation.h"

#include "RegularFile.h"

ConfigFileLocation::ConfigFileLocation(std::string defaultFolder, std::string userFolder, std::string fileName,
                                       std::string pluginName, std::string suffix)
    : defaultFolder(std::move(defaultFolder))
    , userFolder(std::move(userFolder))
    , fileName(std::move(fileName))
    , pluginName(std::move(pluginName))
    , suffix(std::move(suffix))
{}

std::string ConfigFileLocation::getDefaultPath(const std::string& file) const
{
    return defaultFolder + "/" + pluginName + "/" + (file.empty() ? fileName : file);
}

std::string ConfigFileLocation::getUserPath(const std::string& file) const
{
    return userFolder + "/" + pluginName + suffix + "/" + (file.empty() ? fileName : file);
}

std::string ConfigFileLocation::resolve(bool forSaving) const
{
    const std::string userPath = getUserPath();
    if (forSaving || Util::RegularFile::exists(userPath))
        return userPath;
    return getDefaultPath();
}

bool ConfigFileLocation::isValid() const
{
    // The file name may be empty here, since the path functions accept one per call.
    return !defaultFolder.empty() && !userFolder.empty() && !pluginName.empty();
}
