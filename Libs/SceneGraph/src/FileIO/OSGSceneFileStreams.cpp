#include "OSGSceneFileStreams.h"

#include "OSGRegularFile.h"

#include <cerrno>
#include <cstring>

namespace OSG
{

namespace
{
const SizeT WriteBufferSize = SizeT(1) << 20;

std::string systemError()
{
    return std::strerror(errno);
}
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
    : _path(path), _partPath(path + ".part"), _file(nullptr), _used(0), _written(0), _maxBytes(~UInt64(0)),
      _failed(false), _committed(false)
{
    _file = std::fopen(_partPath.c_str(), "wb");
    if(_file == nullptr)
    {
        setFailed("cannot create '" + _partPath + "': " + systemError());
        return;
    }
    _buffer.resize(WriteBufferSize);
}

SceneFileWriter::~SceneFileWriter()
{
    if(_file != nullptr)
        std::fclose(_file);
    if(!_committed && !_partPath.empty())
        std::remove(_partPath.c_str());
}

void SceneFileWriter::setFailed(const std::string& what)
{
    if(!_failed)
        _error = what;
    _failed = true;
}

bool SceneFileWriter::flushBuffer()
{
    if(_used == 0 || _file == nullptr)
        return !_failed;
    if(std::fwrite(_buffer.data(), 1, _used, _file) != _used)
        setFailed("writing '" + _partPath + "' failed: " + systemError());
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
    _written += size;
    if(_failed || _file == nullptr)
        return;
    if(_written > _maxBytes)
    {
        setFailed("the file would be larger than " + RegularFile::formatSize(_maxBytes) +
                  (_maxBytesWhy.empty() ? "" : ", " + _maxBytesWhy));
        return;
    }
    if(_used + size <= _buffer.size())
    {
        std::memcpy(_buffer.data() + _used, src, size);
        _used += size;
        return;
    }
    // Large blocks (bulk fields) go straight to the file.
    if(!flushBuffer())
        return;
    if(size >= _buffer.size())
    {
        if(std::fwrite(src, 1, size, _file) != size)
            setFailed("writing '" + _partPath + "' failed: " + systemError());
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
    if(_file == nullptr || _committed)
        return _committed;
    flushBuffer();
    if(std::fflush(_file) != 0)
        setFailed("writing '" + _partPath + "' failed: " + systemError());
    int closed = std::fclose(_file);
    _file      = nullptr;
    if(closed != 0)
        setFailed("closing '" + _partPath + "' failed: " + systemError());
    if(_failed)
        return false;
    if(std::rename(_partPath.c_str(), _path.c_str()) != 0)
    {
        setFailed("cannot replace '" + _path + "': " + systemError());
        return false;
    }
    _committed = true;
    return true;
}

} // namespace OSG
