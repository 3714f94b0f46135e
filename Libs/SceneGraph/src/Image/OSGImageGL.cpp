/*
 * Counts changes per image address: without an entry the stamp is 0, and destruction erases the
 * entry so a reused address starts afresh.
 */
#include "OSGImageGL.h"

#include <unordered_map>

namespace OSG
{

namespace
{
std::unordered_map<const Image*, UInt32>& stamps()
{
    static std::unordered_map<const Image*, UInt32> table;
    return table;
}
} // namespace

UInt32 getImageGLStamp(const Image* image)
{
    auto it = stamps().find(image);
    return it != stamps().end() ? it->second : 0;
}

void imageGLChanged(const Image* image)
{
    ++stamps()[image];
}

void imageGLDestroyed(const Image* image)
{
    stamps().erase(image);
}

} // namespace OSG
