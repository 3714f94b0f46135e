/*
 * Holds a format's name, suffixes and flags; readMemory refuses by default, so a format that
 * decodes from memory must override it.
 */
#include "OSGImageFileType.h"

namespace OSG
{

ImageFileType::ImageFileType(const std::string& name, const std::vector<std::string>& suffixes, UInt32 flags)
    : _name(name), _suffixes(suffixes), _flags(flags)
{}

ImageFileType::~ImageFileType() = default;

bool ImageFileType::readMemory(Image*, const UInt8*, UInt64, std::string& reason)
{
    reason = "images of this format are read from files only";
    return false;
}

} // namespace OSG
