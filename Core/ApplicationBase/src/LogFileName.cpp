/*
 * Puts together a log file name from folder, prefix, time and process id, so that programs running
 * side by side get separate files.
 */
#include "LogFileName.h"

#include "Format.h"

#include <QDateTime>
#include <QDir>

#include <cstdlib>
#include <unistd.h>

namespace LogFileName {

std::string folder()
{
    // TEMP is tried first; whether the folder exists or can be written is not checked here.
    for (const char* variable : {"TEMP", "TMP"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    // The root folder is not writable here, so the system's temporary folder takes its place.
    return systemFolder();
}

std::string systemFolder()
{
    return QDir::tempPath().toStdString();
}

// For example ("/tmp", "Run", "T", 42) gives "/tmp/#Run_T_00042.log"; an id of more than five
// digits is written in full.
std::string compose(const std::string& folder, const std::string& prefix, const std::string& timeStamp, long processId)
{
    return folder + "/#" + prefix + "_" + timeStamp + "_" + Util::format("%05ld", processId) + ".log";
}

std::string make(const std::string& prefix)
{
    return make(prefix, folder());
}

std::string make(const std::string& prefix, const std::string& folder)
{
    const std::string timeStamp = QDateTime::currentDateTime().toString("yyyy-MM-dd_hh-mm-ss").toStdString();
    return compose(folder, prefix, timeStamp, static_cast<long>(::getpid()));
}

} // namespace LogFileName
