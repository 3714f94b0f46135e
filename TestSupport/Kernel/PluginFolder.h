#pragma once
// A temporary plug-in folder holding links to chosen test plug-in libraries.

#include "TempDir.h"

#include <filesystem>
#include <initializer_list>
#include <string>

class PluginFolder : public VyrTest::TempDir
{
public:
    explicit PluginFolder(std::initializer_list<const char*> libraries = {})
    {
        for (const char* library : libraries)
            link(library);
    }

    // Links <test plug-in folder>/<library>.so into this folder under `as` (default: same name).
    void link(const std::string& library, const std::string& as = std::string()) const
    {
        const std::filesystem::path target = std::filesystem::path(VYR_TEST_PLUGIN_DIR) / (library + ".so");
        std::filesystem::create_symlink(target, path() / (as.empty() ? library + ".so" : as));
    }
};
