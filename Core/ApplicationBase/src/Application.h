#pragma once
// The application object every main window carries: names the program for Qt, derives its
// folders, creates the kernel (which loads the plug-in libraries), reads the options, attaches
// the log file, and writes the options back to "config.ini" at the end.

#include "RefusedFiles.h"

#include <boost/program_options/options_description.hpp>

#include <memory>
#include <string>

class KernelAPI;

namespace Logger {
namespace Util {
class File;
}
} // namespace Logger

class Application
{
public:
    // Needs the Qt application object. Ends the process with exit code 0 after printing the
    // options for "help", and with exit code 1 after a logged parse error.
    Application(int argc, char** argv, const std::string& applicationName,
                boost::program_options::options_description options, bool createInstances);
    // Does not destroy the kernel: its owner deletes it after writeConfigFile().
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Attaches a log file named after `prefix` (replacing an earlier one), beginning with the
    // start-up lines kept so far; in the system's temporary folder when the log folder cannot
    // be written (said on standard error). Its full name, or empty when no file could be written.
    std::string initLogFile(const std::string& prefix);
    // Writes the explicitly set options to "config.ini" in the application-data folder; a file
    // refused at the start is first kept beside it ("config.ini.refused", logged).
    void writeConfigFile();

    const std::string& getApplicationDirectory() const { return m_applicationDirectory; }
    const std::string& getApplicationDataDirectory() const { return m_applicationDataDirectory; }
    const std::string& getPluginDirectory() const { return m_pluginDirectory; }
    const std::string& getMediaDirectory() const { return m_mediaDirectory; }
    KernelAPI* getKernel() const { return m_kernel; }
    std::string getConfigFilePath() const { return m_applicationDataDirectory + "/config.ini"; }

    // The program folder as Qt reports it, or "." when empty; the plug-in folder is derived
    // only from a real program folder, never from the current folder.
    static std::string applicationDirectoryFrom(const std::string& qtApplicationDirPath);
    static std::string pluginDirectoryFrom(const std::string& qtApplicationDirPath);

protected:
    std::string m_applicationDirectory;
    std::string m_applicationDataDirectory;
    std::string m_pluginDirectory;
    std::string m_mediaDirectory;
    KernelAPI* m_kernel = nullptr;
    std::unique_ptr<Logger::Util::File> m_logFile;
    // The program's own files that were there but refused when read ("config.ini", window layouts):
    // kept beside themselves before they are written anew.
    ::Util::RefusedFiles m_refusedFiles;
};
