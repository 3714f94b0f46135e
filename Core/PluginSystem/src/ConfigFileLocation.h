#pragma once
// Where a plug-in's configuration file lies: the shipped default and the user's own copy.
// The kernel's configuration-file look-up returns it; nothing here opens a file.

#include <string>

class ConfigFileLocation
{
public:
    ConfigFileLocation() = default;
    ConfigFileLocation(std::string defaultFolder, std::string userFolder, std::string fileName, std::string pluginName,
                       std::string suffix = std::string());

    // default folder + "/" + plug-in name + "/" + file (the record's file name when empty)
    std::string getDefaultPath(const std::string& fileName = std::string()) const;
    // user folder + "/" + plug-in name + suffix + "/" + file
    std::string getUserPath(const std::string& fileName = std::string()) const;
    // The user path for saving or when anything exists there, else the default path.
    std::string resolve(bool forSaving) const;
    // Both folders and the plug-in name are set.
    bool isValid() const;

    std::string defaultFolder;
    std::string userFolder;
    std::string fileName;
    std::string pluginName;
    std::string suffix;
};
