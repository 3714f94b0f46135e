// Byte streams for the binary copy of field containers (copyToBin/copyFromBin) and the
// binary scene format. Values are written little-endian with fixed sizes: bool 1 byte,
// 32-bit values 4, 64-bit values 8, a string as a UInt32 count (length + 1) followed by
// its characters and a terminating 0 (so an empty string takes 5 bytes).
#pragma once

#include "OSGSizeT.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace OSG
{

class OSG_BASE_DLLMAPPING BinaryDataHandler
{
  public:
    virtual ~BinaryDataHandler();

    // Raw bytes. get() throws ReadError (see ExceptionBinaryDataHandler) when the stream
    // holds fewer bytes than asked for.
    void put(const void* src, SizeTArg size);
    void get(void* dst, SizeTArg size);

    void putValue(bool value);
    void putValue(UInt8 value);
    void putValue(Int8 value);
    void putValue(UInt16 value);
    void putValue(Int16 value);
    void putValue(UInt32 value);
    void putValue(Int32 value);
    void putValue(UInt64 value);
    void putValue(Int64 value);
    void putValue(Real32 value);
    void putValue(Real64 value);
    void putValue(const std::string& value);
    void putValue(const Char8* value);

    void getValue(bool& value);
    void getValue(UInt8& value);
    void getValue(Int8& value);
    void getValue(UInt16& value);
    void getValue(Int16& value);
    void getValue(UInt32& value);
    void getValue(Int32& value);
    void getValue(UInt64& value);
    void getValue(Int64& value);
    void getValue(Real32& value);
    void getValue(Real64& value);
    void getValue(std::string& value);

    // Serialised sizes, for getBinSize.
    static SizeT getStringSize(const std::string& value) { return 4 + value.size() + 1; }

  protected:
    BinaryDataHandler() = default;

    virtual void writeBytes(const void* src, SizeTArg size) = 0;
    // Returns the number of bytes read (less than size only at the end of the data).
    virtual SizeT readBytes(void* dst, SizeTArg size)     = 0;
    virtual void  underrun(SizeTArg wanted, SizeTArg got) = 0;

  private:
    template <class T> void putLE(T value);
    template <class T> void getLE(T& value);
};

// The handler family the containers are written with: a read past the end of the data
// throws ReadError. Callers of copyFromBin catch it.
class OSG_BASE_DLLMAPPING ExceptionBinaryDataHandler : public BinaryDataHandler
{
  public:
    class ReadError : public std::runtime_error
    {
      public:
        explicit ReadError(const std::string& what) : std::runtime_error(what) {}
    };

    ~ExceptionBinaryDataHandler() override;

  protected:
    void underrun(SizeTArg wanted, SizeTArg got) override;
};

// A growing in-memory buffer: written from the front, read from a read position.
class OSG_BASE_DLLMAPPING MemoryBinaryDataHandler : public ExceptionBinaryDataHandler
{
  public:
    MemoryBinaryDataHandler();
    explicit MemoryBinaryDataHandler(std::vector<UInt8> data);
    ~MemoryBinaryDataHandler() override;

    const std::vector<UInt8>& getData() const { return _data; }
    std::vector<UInt8>&       editData() { return _data; }
    SizeT                     getReadPosition() const { return _readPos; }
    void                      rewind() { _readPos = 0; }
    void                      clear();

  protected:
    void  writeBytes(const void* src, SizeTArg size) override;
    SizeT readBytes(void* dst, SizeTArg size) override;

  private:
    std::vector<UInt8> _data;
    SizeT              _readPos;
};

} // namespace OSG
