#pragma once
// The name of a run's log file: <folder>/#<prefix>_<yyyy-MM-dd_hh-mm-ss>_<pid as %05d>.log, the
// folder being TEMP, else TMP, else the system's temporary folder.

#include <string>

namespace LogFileName {

// TEMP, else TMP (unset or empty variables do not count), else the system temporary folder.
std::string folder();

// The system's temporary folder, where the log goes when the chosen folder is not writable.
std::string systemFolder();

// The full name for the current time and process, in `folder` (by default folder()).
std::string make(const std::string& prefix);
std::string make(const std::string& prefix, const std::string& folder);

// The name from its parts (time stamp as "yyyy-MM-dd_hh-mm-ss").
std::string compose(const std::string& folder, const std::string& prefix, const std::string& timeStamp, long processId);

} // namespace LogFileName
