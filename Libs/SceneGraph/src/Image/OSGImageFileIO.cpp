// Image file reading and writing of Image, through the image-file handler.
#include "OSGImage.h"
#include "OSGImageFileHandler.h"

namespace OSG
{

bool Image::read(const Char8* fileName)
{
    return ImageFileHandler::the()->read(this, fileName);
}

bool Image::write(const Char8* fileName)
{
    return ImageFileHandler::the()->write(this, fileName);
}

} // namespace OSG
