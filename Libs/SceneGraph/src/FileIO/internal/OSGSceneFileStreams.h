// Byte streams of the native scene files: a bounded reader over bytes in memory, and a
// buffered file writer that replaces its target only once everything was written.
#pragma once

#include "AtomicFile.h"
#include "OSGBinaryDataHandler.h"
#include "OSGConfig.h"

#include <string>
#include <vector>

namespace OSG
{

// Reads from a byte range it does not own. A read past the current limit (the end of
// the data unless set) throws ExceptionBinaryDataHandler::ReadError.
class OSG_SYSTEM_DLLMAPPING SceneDataReader : public ExceptionBinaryDataHandler
{
  public:
    SceneDataReader(const UInt8* data, SizeT size);
    ~SceneDataReader() override;

    SizeT        getPosition() const { return _pos; }
    SizeT        getRemaining() const { return _limit - _pos; }
    const UInt8* current() const { return _data + _pos; }
    void         skip(SizeT size);

    // Reads stop at the absolute position `limit` (at most the size of the data).
    void  setLimit(SizeT limit);
    void  clearLimit() { _limit = _size; }
    SizeT getLimit() const { return _limit; }

  protected:
    void  writeBytes(const void* src, SizeTArg size) override;
    SizeT readBytes(void* dst, SizeTArg size) override;

  private:
    const UInt8* _data;
    SizeT        _size;
    SizeT        _pos;
    SizeT        _limit;
};

// Writes through a buffer into a temporary file beside `path` (Util::AtomicFile), which
// replaces the file in commit() once it is on disk, so a failed or killed write never
// leaves a truncated file in place of an old one.
class OSG_SYSTEM_DLLMAPPING SceneFileWriter : public ExceptionBinaryDataHandler
{
  public:
    explicit SceneFileWriter(const std::string& path);
    // Removes the temporary file when commit() did not succeed.
    ~SceneFileWriter() override;

    SceneFileWriter(const SceneFileWriter&)            = delete;
    SceneFileWriter& operator=(const SceneFileWriter&) = delete;

    bool isOpen() const { return _file.isOpen(); }
    bool hasFailed() const { return _failed; }
    // Why opening, writing or committing failed.
    const std::string& getError() const { return _error; }

    void putText(const std::string& text) { put(text.data(), text.size()); }
    void putText(const Char8* text, SizeT size) { put(text, size); }

    UInt64 getBytesWritten() const { return _written; }

    // A file that would grow past `bytes` fails as soon as it does, with `why` (the reason
    // the size is the limit) in its error; nothing more is written then.
    void setMaxBytes(UInt64 bytes, const std::string& why);

    bool commit();

  protected:
    void  writeBytes(const void* src, SizeTArg size) override;
    SizeT readBytes(void* dst, SizeTArg size) override;

  private:
    bool flushBuffer();
    void putOut(const void* data, SizeT size);
    void setFailed(const std::string& what);

    Util::AtomicFile  _file;
    std::vector<char> _buffer;
    SizeT             _used;
    UInt64            _written;
    UInt64            _maxBytes;
    std::string       _maxBytesWhy;
    bool              _failed;
    bool              _committed;
    std::string       _error;
};

} // namespace OSG
