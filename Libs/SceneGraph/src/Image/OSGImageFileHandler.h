// The registry of image file formats: picks the format by the file name's suffix (case
// does not matter) to read an image from a file or write one to it, and lists the
// suffixes. Built in: png, jpg/jpeg, bmp, tga, hdr and tif/tiff. Holds the decode budget
// every reader keeps to.
#pragma once

#include "OSGImageFileType.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OSG
{

class Image;

class OSG_SYSTEM_DLLMAPPING ImageFileHandler
{
  public:
    static ImageFileHandler* the();

    // Appends the suffixes of the formats that support every flag given
    // (ImageFileType::OSG_READ_SUPPORTED 1, OSG_WRITE_SUPPORTED 2), in sorted order;
    // returns how many were appended. The texts live as long as the handler.
    Int32 getSuffixList(std::list<const Char8*>& suffixList,
                        UInt32 flags = ImageFileType::OSG_READ_SUPPORTED | ImageFileType::OSG_WRITE_SUPPORTED) const;

    // The format for the suffix of `fileName` (null when none).
    ImageFileType* getFileType(const Char8* fileName) const;

    // Log the reason and return false on failure; a failed read leaves the image as it was.
    // A write replaces the file whole or not at all (Util::AtomicFile), and only a regular
    // file: a failed write leaves the file as it was.
    bool read(Image* image, const Char8* fileName);
    bool write(const Image* image, const Char8* fileName);
    // Reads the bytes of an image file held in memory (embedded in a model file), in the
    // format of `suffix` when given, else as its content says; `name` names it in the log.
    bool read(Image* image, const UInt8* data, UInt64 size, const std::string& suffix, const std::string& name);

    // The most bytes the pixels of one image read from a file (or from a model's memory)
    // may take once decoded. Readers check it against the file's header before decoding,
    // so a small file cannot make them allocate gigabytes. DefaultDecodeBudget unless the
    // environment variable OSG_IMAGE_BUDGET_MIB (read when the handler is made) gives
    // another number of MiB; setDecodeBudget(0) goes back to that.
    static constexpr UInt64 DefaultDecodeBudget = UInt64(256) << 20;
    UInt64                  getDecodeBudget() const { return _decodeBudget; }
    void                    setDecodeBudget(UInt64 bytes);
    // The most bytes an image file may have: the decode budget and a quarter more, room
    // for what compression adds to data that does not compress.
    UInt64 getMaxFileBytes() const { return _decodeBudget + _decodeBudget / 4; }

  private:
    ImageFileHandler();
    ImageFileHandler(const ImageFileHandler&)            = delete;
    ImageFileHandler& operator=(const ImageFileHandler&) = delete;

    void addType(std::unique_ptr<ImageFileType> type);
    // The type for the file's suffix that supports `flag`; null, with a warning naming
    // the operation, when there is none or no image or file name was given.
    ImageFileType* typeFor(const Char8* operation, bool haveImage, const Char8* fileName, UInt32 flag) const;

    std::vector<std::unique_ptr<ImageFileType>> _types;
    std::map<std::string, ImageFileType*>       _suffixTypeMap;
    UInt64                                      _decodeBudget = DefaultDecodeBudget;
};

} // namespace OSG
