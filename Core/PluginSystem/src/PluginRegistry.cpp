/*
 * Opens plug-in shared libraries and gathers their registration records into the kernel's host
 * registry. A folder scan hands each path to the loader, which looks up two exported entry points,
 * checks the runtime version and only then merges, so a rejected library leaves the host list
 * unchanged and the scan goes on. Records are shared by pointer, not copied: the library's list
 * and the host's list refer to the same objects.
 */
#include "PluginRegistry.h"

#include "IKernel.h"
#include "Logger.h"
#include "PluginEntryPoints.h"
#include "PluginRegistration.h"
#include "SharedLibrary.h"
#include "StringUtil.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

std::string shortPath(const std::string& path)
{
    return Util::shortenText(path, 30, 0);
}

void scanFolder(IKernel& kernel, const std::string& folder)
{
    for (const std::string& path : Util::findSharedLibraries(folder))
        if (PluginRegistry::loadLibrary(kernel, path))
            VLOG_INFO << "Loaded " << shortPath(path) << "\n";
}

} // namespace

bool PluginRegistry::loadAll(IKernel& kernel)
{
    // Only the program's own plug-in folder (or paths the program names explicitly) is scanned:
    // every library found there runs its initialisers when it is opened.
    const std::vector<std::string>& alternatives = kernel.getAlternativePluginPaths();
    // With the error code, is_directory() answers false for a missing path instead of throwing. A
    // missing default folder is then passed over silently, an alternative one with a warning.
    std::error_code ec;
    if (!alternatives.empty()) {
        for (const std::string& folder : alternatives) {
            if (!std::filesystem::is_directory(folder, ec))
                VLOG_WARN << "Alternative plugin path " << folder << " is no directory.";
            else
                scanFolder(kernel, folder);
        }
    } else if (std::filesystem::is_directory(kernel.getPluginDirectory(), ec)) {
        scanFolder(kernel, kernel.getPluginDirectory());
    }
    return true;
}

bool PluginRegistry::loadLibrary(IKernel& kernel, const std::string& path)
{
    Util::SharedLibrary::Handle module = Util::SharedLibrary::open(path);
    if (!module) {
        VLOG_ERROR << "Failed loading " << shortPath(path);
        VLOG_INFO << "Loader: " << Util::SharedLibrary::getLastError();
        return false;
    }
    auto getRegistry =
        reinterpret_cast<GetRegistryFunction>(Util::SharedLibrary::getSymbol(module, VYR_PLUGIN_REGISTRY_ENTRY));
    auto getRuntimeInfo =
        reinterpret_cast<GetRuntimeInfoFunction>(Util::SharedLibrary::getSymbol(module, VYR_PLUGIN_RUNTIME_ENTRY));
    // Both symbols are required: a library that lacks either one is refused before anything is
    // called through a null pointer.
    if (!getRegistry || !getRuntimeInfo) {
        VLOG_ERROR << shortPath(path) << " is not a plugin.";
        return false;
    }
    PluginRegistry* hostRegistry = kernel.getPluginRegistry();
    PluginRegistry* libraryRegistry = getRegistry();
    if (getRuntimeInfo() != 1) {
        VLOG_ERROR << shortPath(path) << " runtime mismatch.";
        return false;
    }
    if (!hostRegistry || !libraryRegistry)
        return false;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    hostRegistry->merge(*libraryRegistry, path, folder, module);
    return true;
}

void PluginRegistry::merge(PluginRegistry& libraryRegistry, const std::string& filePath, const std::string& folder,
                           void* moduleHandle)
{
    // The stamps are written before add() looks for duplicates, so a record that is already listed
    // still gets the new path, folder and handle.
    for (PluginRegistration* registration : libraryRegistry.m_registrations) {
        registration->filePath = filePath;
        registration->moduleHandle = moduleHandle;
        registration->folder = folder;
        add(registration);
    }
}

void PluginRegistry::add(PluginRegistration* registration)
{
    // Compares addresses, not names or class ids: two records with the same class id both stay,
    // while merging the same record again adds nothing.
    if (registration
        && std::find(m_registrations.begin(), m_registrations.end(), registration) == m_registrations.end())
        m_registrations.push_back(registration);
}
