/*
 * Turns typed values into bytes and back over a few virtual functions that move raw bytes. The
 * putValue overloads end in put and the getValue overloads in get, which calls underrun when
 * readBytes delivers too little. The exception-throwing handler turns that into a ReadError, and
 * the memory handler supplies the storage: writes append to a vector, while reads advance a
 * separate position. The stream holds no type tags, so values must be read in the order and with
 * the types they were written in.
 */
#include "OSGBinaryDataHandler.h"

#include <cstring>
#include <sstream>

namespace OSG
{

BinaryDataHandler::~BinaryDataHandler() = default;

void BinaryDataHandler::put(const void* src, SizeTArg size)
{
    // A size of 0 never reaches writeBytes, so implementations need not handle it.
    if(size > 0)
        writeBytes(src, size);
}

void BinaryDataHandler::get(void* dst, SizeTArg size)
{
    if(size == 0)
        return;
    SizeT got = readBytes(dst, size);
    // By now dst holds the bytes that were left and the stream stands at its end; a failed read is
    // not rolled back.
    if(got < size)
        underrun(size, got);
}

// Explicit little-endian byte order, so the data is the same on every machine.
template <class T> void BinaryDataHandler::putLE(T value)
{
    UInt8                                                           bytes[sizeof(T)];
    typename std::conditional<sizeof(T) == 8, UInt64, UInt32>::type raw = 0;
    static_assert(sizeof(T) == 4 || sizeof(T) == 8, "putLE handles 4 and 8 byte values");
    // Copying the bit pattern lets floats and signed integers go through the same unsigned shifts
    // without a numeric conversion.
    std::memcpy(&raw, &value, sizeof(T));
    // The lowest byte goes first: the UInt32 0x01020304 is stored as 04 03 02 01.
    for(SizeT i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<UInt8>(raw >> (8 * i));
    put(bytes, sizeof(T));
}

template <class T> void BinaryDataHandler::getLE(T& value)
{
    UInt8 bytes[sizeof(T)];
    get(bytes, sizeof(T));
    typename std::conditional<sizeof(T) == 8, UInt64, UInt32>::type raw = 0;
    // Each byte is widened to the raw type before the shift; as a promoted int it could not be
    // shifted by 32 or more for 8-byte values. When get throws, value has not been touched.
    for(SizeT i = 0; i < sizeof(T); ++i)
        raw |= static_cast<decltype(raw)>(bytes[i]) << (8 * i);
    std::memcpy(&value, &raw, sizeof(T));
}

void BinaryDataHandler::putValue(bool value)
{
    UInt8 b = value ? 1 : 0;
    put(&b, 1);
}
void BinaryDataHandler::putValue(UInt8 value)
{
    put(&value, 1);
}
void BinaryDataHandler::putValue(Int8 value)
{
    put(&value, 1);
}
void BinaryDataHandler::putValue(UInt16 value)
{
    // 0x1234 is stored as 34 12.
    UInt8 bytes[2] = {static_cast<UInt8>(value), static_cast<UInt8>(value >> 8)};
    put(bytes, 2);
}
void BinaryDataHandler::putValue(Int16 value)
{
    putValue(static_cast<UInt16>(value));
}
void BinaryDataHandler::putValue(UInt32 value)
{
    putLE(value);
}
void BinaryDataHandler::putValue(Int32 value)
{
    putLE(value);
}
void BinaryDataHandler::putValue(UInt64 value)
{
    putLE(value);
}
void BinaryDataHandler::putValue(Int64 value)
{
    putLE(value);
}
void BinaryDataHandler::putValue(Real32 value)
{
    putLE(value);
}
void BinaryDataHandler::putValue(Real64 value)
{
    putLE(value);
}

void BinaryDataHandler::putValue(const std::string& value)
{
    // The count covers the terminating 0: "ab" is written as count 3, then a, b and 0, which makes
    // the 7 bytes getStringSize reports.
    putValue(static_cast<UInt32>(value.size() + 1));
    put(value.c_str(), value.size() + 1);
}

void BinaryDataHandler::putValue(const Char8* value)
{
    // A null pointer is written as an empty string. The explicit std::string selects the other
    // overload; passing the pointer on would call this one again.
    putValue(std::string(value != nullptr ? value : ""));
}

void BinaryDataHandler::getValue(bool& value)
{
    UInt8 b = 0;
    get(&b, 1);
    // Any byte other than 0 reads as true, although putValue writes just 0 or 1.
    value = (b != 0);
}
void BinaryDataHandler::getValue(UInt8& value)
{
    get(&value, 1);
}
void BinaryDataHandler::getValue(Int8& value)
{
    get(&value, 1);
}
void BinaryDataHandler::getValue(UInt16& value)
{
    UInt8 bytes[2];
    get(bytes, 2);
    value = static_cast<UInt16>(bytes[0] | (bytes[1] << 8));
}
void BinaryDataHandler::getValue(Int16& value)
{
    UInt16 v;
    getValue(v);
    value = static_cast<Int16>(v);
}
void BinaryDataHandler::getValue(UInt32& value)
{
    getLE(value);
}
void BinaryDataHandler::getValue(Int32& value)
{
    getLE(value);
}
void BinaryDataHandler::getValue(UInt64& value)
{
    getLE(value);
}
void BinaryDataHandler::getValue(Int64& value)
{
    getLE(value);
}
void BinaryDataHandler::getValue(Real32& value)
{
    getLE(value);
}
void BinaryDataHandler::getValue(Real64& value)
{
    getLE(value);
}

// The string is gathered in a local buffer and assigned at the end, so a ReadError on the way
// leaves value as it was.
void BinaryDataHandler::getValue(std::string& value)
{
    UInt32 count = 0;
    getValue(count);
    // putValue writes a count of at least 1; a count of 0 has no characters after it and is taken
    // as an empty string.
    if(count == 0)
    {
        value.clear();
        return;
    }
    // Read in chunks, so a corrupt count runs into the end of the data before it can
    // allocate much memory.
    std::string buffer;
    Char8       chunk[4096];
    for(UInt32 left = count; left > 0;)
    {
        // A count of 10000 is read as 4096, 4096 and 1808 bytes.
        UInt32 n = left < sizeof(chunk) ? left : static_cast<UInt32>(sizeof(chunk));
        get(chunk, n);
        buffer.append(chunk, n);
        left -= n;
    }
    // The count includes the terminating 0; stop at the first 0 in any case.
    value.assign(buffer.c_str());
}

ExceptionBinaryDataHandler::~ExceptionBinaryDataHandler() = default;

void ExceptionBinaryDataHandler::underrun(SizeTArg wanted, SizeTArg got)
{
    std::ostringstream what;
    what << "BinaryDataHandler: read past the end of the data (" << wanted << " bytes wanted, " << got << " left)";
    throw ReadError(what.str());
}

MemoryBinaryDataHandler::MemoryBinaryDataHandler() : _readPos(0) {}

MemoryBinaryDataHandler::MemoryBinaryDataHandler(std::vector<UInt8> data) : _data(std::move(data)), _readPos(0) {}

MemoryBinaryDataHandler::~MemoryBinaryDataHandler() = default;

void MemoryBinaryDataHandler::clear()
{
    _data.clear();
    // The position has to go back with the data: readBytes relies on it not lying beyond the end.
    _readPos = 0;
}

void MemoryBinaryDataHandler::writeBytes(const void* src, SizeTArg size)
{
    const UInt8* p = static_cast<const UInt8*>(src);
    _data.insert(_data.end(), p, p + size);
}

SizeT MemoryBinaryDataHandler::readBytes(void* dst, SizeTArg size)
{
    // Both are unsigned, so a position past the end would wrap to a huge number. Whoever shortens
    // the vector through editData must keep the position within it, for example by calling rewind.
    SizeT avail = _data.size() - _readPos;
    // With 10 bytes stored and the position at 8, a request for 4 copies 2, moves to 10 and
    // returns 2, which get reports as an underrun.
    SizeT n     = size < avail ? size : avail;
    if(n > 0)
        std::memcpy(dst, _data.data() + _readPos, n);
    _readPos += n;
    return n;
}

} // namespace OSG
