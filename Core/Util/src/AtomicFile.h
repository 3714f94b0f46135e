#pragma once
// A file written whole or not at all: the content goes into a temporary file beside it, which
// replaces the file only once everything is written and on disk. A program killed, or a disk
// running full, part-way through leaves the old file as it was. The temporary file
// ("<name>.<8 hex digits>.part") of a writer that was killed is removed by the next write of the
// same file; a writer holds a lock on its own while it writes, so that one still running in
// another program keeps it.

#include <cstddef>
#include <string>

namespace Util {

class AtomicFile
{
public:
    AtomicFile() = default;
    // Removes the temporary file unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // True when `path` names no file yet or a regular file (also through links): only such a
    // file is replaced. A named pipe, a device or a folder is refused with `error` naming the
    // file and its kind; writing to a pipe would wait for a reader, and renaming over a device
    // would take the device away.
    static bool isReplaceable(const std::string& path, std::string& error);

    // Creates the temporary file beside the file `path` names (beside a link's target, which is
    // replaced while the link stays), after removing the temporary files of that file that no
    // running writer holds. False with `error` when `path` is not replaceable or the temporary
    // file cannot be made. A file opened before is given up first.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return m_fd >= 0; }
    // The temporary file, for writers that write by name, and its descriptor.
    const std::string& getTemporaryPath() const { return m_temporaryPath; }
    int getDescriptor() const { return m_fd; }
    // The file the commit replaces: the target of a link, else the path given.
    const std::string& getTargetPath() const { return m_targetPath; }

    bool write(const void* data, std::size_t size, std::string& error);
    // Puts the written content on disk and renames it over the file. False with `error` when
    // that fails: the file stays as it was and the temporary file is removed.
    bool commit(std::string& error);
    // Gives up what was written: the file stays as it was.
    void abort();

    // open(), write() and commit() in one.
    static bool write(const std::string& path, const std::string& content, std::string& error);

    // Removes the temporary files beside `path` (the file itself, not a link's target) that no
    // running writer holds, as open() does first: for a caller that gives up a file which will
    // not be written again.
    static void removeLeftTemporaries(const std::string& path);

private:
    int m_fd = -1;
    std::string m_targetPath;
    std::string m_temporaryPath;
};

} // namespace Util
