// A file that a scene or model names (the scene file itself, textures, shader sources,
// fonts), opened for reading only when it is a regular file of at most a given size: a
// named pipe, a device or a folder is refused with a message instead of blocking the
// program or being read without end.
#pragma once

#include "OSGBaseTypes.h"

#include <string>
#include <vector>

namespace OSG
{

class OSG_BASE_DLLMAPPING RegularFile
{
  public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&)            = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Opens `path` without blocking and checks the opened descriptor: false, with `error`
    // naming the file and the reason, when it cannot be opened, is no regular file or has
    // more than `maxBytes` bytes. A file opened before is closed first.
    bool open(const std::string& path, UInt64 maxBytes, std::string& error);
    void close();

    bool               isOpen() const { return _fd >= 0; }
    int                getDescriptor() const { return _fd; }
    UInt64             getSize() const { return _size; }
    const std::string& getPath() const { return _path; }

    // Hands the descriptor to a caller that closes it (-1 when none is open).
    int release();

    // Reads the whole file as it was opened; false with `error` (and nothing read) when
    // reading fails or the file shrank meanwhile.
    bool readAll(std::vector<UInt8>& data, std::string& error) const;
    bool readAll(std::string& text, std::string& error) const;

    // open() and readAll() in one; `data` or `text` is empty after a failure.
    static bool read(const std::string& path, UInt64 maxBytes, std::vector<UInt8>& data, std::string& error);
    static bool read(const std::string& path, UInt64 maxBytes, std::string& text, std::string& error);

    // "12 bytes", "3.5 MiB", ...: sizes in messages.
    static std::string formatSize(UInt64 bytes);

  private:
    bool                         readInto(char* data, UInt64 size, std::string& error) const;
    template <class Buffer> bool readWhole(Buffer& data, std::string& error) const;

    int         _fd   = -1;
    UInt64      _size = 0;
    std::string _path;
};

} // namespace OSG
