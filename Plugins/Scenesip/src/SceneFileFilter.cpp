/*
 * Lists the scene-file handler's suffixes for a file dialog, giving an empty string if there are
 * none.
 */
#include "SceneFileFilter.h"

#include "OSGSceneFileHandler.h"

#include <list>

std::string sceneFileFilter(OSG::UInt32 flags)
{
    std::list<const OSG::Char8*> suffixes;
    OSG::SceneFileHandler::the()->getSuffixList(suffixes, flags);
    std::string filter;
    for (const OSG::Char8* suffix : suffixes) {
        if (!filter.empty())
            filter += ";;";
        // Converting the suffix first makes each + a string concatenation.
        filter += std::string(suffix) + " (*." + suffix + ")";
    }
    return filter;
}
