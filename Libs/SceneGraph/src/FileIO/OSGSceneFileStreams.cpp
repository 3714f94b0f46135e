/*
 * Gives the native formats their byte streams: a reader over a block of memory and a writer that
 * collects small pieces in a buffer before they reach the file. The writer remembers its first
 * failure and ignores later data, so callers may write on and learn the outcome from commit(),
 * which must come last.
 */
#include "OSGSceneFileStreams.h"

#include "OSGRegularFile.h"

#include <cstring>

namespace OSG
{

namespace
{
const SizeT WriteBufferSize = SizeT(1) << 20;
} // namespace

SceneDataReader::SceneDataReader(const UInt8* data, SizeT size) : _data(data), _size(size), _pos(0), _limit(size) {}

SceneDataReader::~SceneDataReader() = default;

void SceneDataReader::skip(SizeT size)
{
    if(size > getRemaining())
        underrun(size, getRemaining());
    _pos += size;
}

void SceneDataReader::setLimit(SizeT limit)
{
    // Keeps _pos <= _limit <= _size: with 100 bytes and _pos 40, a limit of 200 becomes 100 and
    // one of 10 becomes 40.
    _limit = limit < _size ? limit : _size;
    if(_limit < _pos)
        _limit = _pos;
}

void SceneDataReader::writeBytes(const void*, SizeTArg) {}

SizeT SceneDataReader::readBytes(void* dst, SizeTArg size)
{
    SizeT n = size < getRemaining() ? size : getRemaining();
    if(n > 0)
        std::memcpy(dst, _data + _pos, n);
    _pos += n;
    return n;
}

SceneFileWriter::SceneFileWriter(const std::string& path)
    : _used(0), _written(0), _maxBytes(~UInt64(0)), _failed(false), _committed(false)
{
    std::string error;
    if(!_file.open(path, error))
    {
        setFailed(error);
        return;
    }
    _buffer.resize(WriteBufferSize);
}

SceneFileWriter::~SceneFileWriter() = default;

void SceneFileWriter::setFailed(const std::string& what)
{
    // Later errors are mostly consequences, so the first message stays.
    if(!_failed)
        _error = what;
    _failed = true;
}

void SceneFileWriter::putOut(const void* data, SizeT size)
{
    std::string error;
    if(!_file.write(data, size, error))
        setFailed(error);
}

bool SceneFileWriter::flushBuffer()
{
    if(_used == 0 || !_file.isOpen())
        return !_failed;
    putOut(_buffer.data(), _used);
    _used = 0;
    return !_failed;
}

void SceneFileWriter::setMaxBytes(UInt64 bytes, const std::string& why)
{
    _maxBytes    = bytes;
    _maxBytesWhy = why;
}

void SceneFileWriter::writeBytes(const void* src, SizeTArg size)
{
    // Counted before buffering, so the size limit trips before the excess bytes reach the buffer
    // or the file.
    _written += size;
    if(_failed || !_file.isOpen())
        return;
    if(_written > _maxBytes)
    {
        setFailed("the file would be larger than " + RegularFile::formatSize(_maxBytes) +
                  (_maxBytesWhy.empty() ? "" : ", " + _maxBytesWhy));
        return;
    }
    // With 1048000 of 1048576 bytes used, 1000 more do not fit: the buffer is flushed and the 1000
    // bytes start it anew.
    if(_used + size <= _buffer.size())
    {
        std::memcpy(_buffer.data() + _used, src, size);
        _used += size;
        return;
    }
    // Large blocks (bulk fields) go straight to the file.
    if(!flushBuffer())
        return;
    // The flush above has to come first, or this block would overtake bytes still buffered.
    if(size >= _buffer.size())
    {
        putOut(src, size);
        return;
    }
    std::memcpy(_buffer.data(), src, size);
    _used = size;
}

SizeT SceneFileWriter::readBytes(void*, SizeTArg)
{
    return 0;
}

bool SceneFileWriter::commit()
{
    if(!_file.isOpen() || _committed)
        return _committed;
    std::string error;
    if(!flushBuffer() || !_file.commit(error))
    {
        // If the flush failed, `error` is empty here, but setFailed keeps the message recorded
        // earlier.
        setFailed(error);
        _file.abort();
        return false;
    }
    _committed = true;
    return true;
}

} // namespace OSG
