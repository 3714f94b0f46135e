// One image file format known to the image-file handler: the suffixes it answers to,
// whether it reads and writes, and the reading and writing. Failures are logged by the
// handler with the reason the type gives; the image is left as it was.
#pragma once

#include "OSGBaseTypes.h"

#include <string>
#include <vector>

namespace OSG
{

class Image;

class OSG_SYSTEM_DLLMAPPING ImageFileType
{
  public:
    // Flags of getFlags and ImageFileHandler::getSuffixList.
    enum
    {
        OSG_READ_SUPPORTED  = 1,
        OSG_WRITE_SUPPORTED = 2
    };

    virtual ~ImageFileType();

    // Lower-case suffixes without the dot; the first is the format's usual one.
    const std::vector<std::string>& getSuffixList() const { return _suffixes; }
    UInt32                          getFlags() const { return _flags; }
    const std::string&              getName() const { return _name; }

    // Reads the file into `image`; on failure `reason` says why and the image is untouched.
    virtual bool read(Image* image, const std::string& fileName, std::string& reason)        = 0;
    virtual bool write(const Image* image, const std::string& fileName, std::string& reason) = 0;
    // Reads the bytes of a file held in memory (an image embedded in a model file); by
    // default the format cannot.
    virtual bool readMemory(Image* image, const UInt8* data, UInt64 size, std::string& reason);

  protected:
    ImageFileType(const std::string& name, const std::vector<std::string>& suffixes, UInt32 flags);

  private:
    std::string              _name;
    std::vector<std::string> _suffixes;
    UInt32                   _flags;
};

} // namespace OSG
