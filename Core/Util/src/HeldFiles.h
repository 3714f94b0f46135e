#pragma once
// Files a program holds by a lock for as long as it uses them, so that the ones a killed program
// left can be told from the ones in use and removed: the temporary files of atomic writes, the
// scene a mesh import's helper hands over.

#include <functional>
#include <string>

namespace Util {

// Takes the lock that tells the removal below that the file `path` names, open as `fd`, is in use.
// False when the removal took the name away before the lock was taken: the file is no longer the
// one the name names, and the caller makes another. A file system without locks leaves the file
// unlocked, and the removal, which cannot lock it either, keeps it.
bool holdAsInUse(int fd, const std::string& path);

// Removes the files of `folder` whose names `isCandidate` accepts and that no running program
// holds: only regular files, never through a link, and each only while its lock is taken and its
// name still names the file whose lock was taken.
void removeUnheldFiles(const std::string& folder, const std::function<bool(const char* name)>& isCandidate);

} // namespace Util
