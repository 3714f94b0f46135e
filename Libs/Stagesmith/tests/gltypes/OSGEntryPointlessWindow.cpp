/*
 * Reports null for names beginning with glBlend and leaves other lookups to its base.
 */
#include "OSGEntryPointlessWindow.h"

#include <cstring>

namespace OSG
{

Window::GLExtensionFunction EntryPointlessWindow::getProcAddress(const Char8* name)
{
    if(name != nullptr && std::strncmp(name, "glBlend", 7) == 0)
        return nullptr;
    return Inherited::getProcAddress(name);
}

} // namespace OSG
