/*
 * Collects plug-in library paths, either from the given folders or from a folder derived from the
 * program's own location, and then asks OpenSG's shared-object handler for each one. The search
 * finishes before the first library is requested, so an unusable folder only shortens the list.
 */
#include "OSGUSharedObjectRegistration.h"

#include "Logger.h"
#include "OSGSharedObjectHandler.h"
#include "SharedLibrary.h"

#include <QCoreApplication>

#include <filesystem>
#include <system_error>

namespace OSGU {

namespace {

// The folder of the running program, taken from the system rather than from the command line.
std::string applicationFolder()
{
    // Qt can tell the application folder only while an application object exists, so a host
    // without one falls through to the /proc link, which Linux provides.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath().toStdString();
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

} // namespace

void registerSharedObjectFilesWithOpenSG(int, char**, const std::vector<std::string>& folders)
{
    // Paths keep the order of the folders, and a folder listed twice contributes its files twice.
    // An unknown program folder leaves the list empty, so the error is followed by the "No plugins
    // found" message.
    std::vector<std::string> files;
    if (folders.empty()) {
        const std::string folder = applicationFolder();
        if (folder.empty())
            VLOG_ERROR << "OSGU::registerSharedObjectFilesWithOpenSG: The program's folder is unknown.";
        else
            files = Util::findSharedLibraries(folder + "/../Plugins/");
    } else {
        for (const std::string& folder : folders) {
            std::error_code error;
            if (!std::filesystem::is_directory(folder, error)) {
                VLOG_WARN << "Path " << folder << " do not exist!";
                continue;
            }
            const std::vector<std::string> found = Util::findSharedLibraries(folder);
            files.insert(files.end(), found.begin(), found.end());
        }
    }
    if (files.empty()) {
        VLOG_INFO << "OSGU::registerSharedObjectFilesWithOpenSG: No plugins found.";
        return;
    }
    for (const std::string& file : files)
        OSG::SharedObjectHandler::the()->getSharedObject(file.c_str());
}

} // namespace OSGU
