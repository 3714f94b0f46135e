#include "OSGImageFileType.h"

namespace OSG
{

ImageFileType::ImageFileType(const std::string& name, const std::vector<std::string>& suffixes, UInt32 flags)
    : _name(name), _suffixes(suffixes), _flags(flags)
{}

ImageFileType::~ImageFileType() = default;

} // namespace OSG
