#pragma once
// The settings files a reader refused (too large, unreadable, not parsed): a write that replaces one
// of them first keeps it beside itself under a name that says so. A hand-edited file with one typo
// is then not lost to the file the program writes in its place at its end.

#include <cstdint>
#include <string>
#include <vector>

namespace Util {

class AtomicFile;

class RefusedFiles
{
public:
    // Notes the file `path` names (a link's target) as refused when it was read, as it is now.
    // Nothing is noted for a name that bears no regular file: a missing file is no refusal, and a
    // named pipe, a device or a folder is never replaced.
    void add(const std::string& path);
    // The file `path` names was read without fault: it is no longer refused.
    void remove(const std::string& path);
    // Whether the file `path` names is one noted as refused and unchanged since.
    bool contains(const std::string& path) const;

    // Commits `file`. When the file it replaces is one noted as refused, that file first gets a
    // second name beside it: "<name>.refused", or the first of "<name>.refused.2", ".3", ... that
    // is free (an earlier kept file is never overwritten), and `warning` names both; the written
    // file gets the old one's permissions with reading and writing for its owner, so the next
    // start reads it. False with `error` when the write fails or the refused file cannot be kept:
    // it is then left as it was.
    bool commit(AtomicFile& file, std::string& warning, std::string& error) const;
    // AtomicFile's open() and write(), then commit() above.
    bool write(const std::string& path, const std::string& content, std::string& warning, std::string& error) const;

private:
    struct Identity
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modified = 0; // nanoseconds
        bool operator==(const Identity& other) const;
    };
    static bool identify(const std::string& path, Identity& identity);

    std::vector<Identity> m_files;
};

} // namespace Util
