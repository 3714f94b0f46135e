/*
 * Derives the shader folder from the path of the loaded library, works it out on the first call
 * and returns the stored string afterwards.
 */
#include "OSGStagesmithMedia.h"

#include <dlfcn.h>

namespace OSG
{

std::string stagesmithShaderFolder()
{
    static const std::string folder = [] {
        Dl_info info{};
        // The function passes its own address, so the file reported is the one containing this
        // code.
        if(dladdr(reinterpret_cast<void*>(&stagesmithShaderFolder), &info) == 0 || info.dli_fname == nullptr)
            return std::string();
        std::string                  library(info.dli_fname);
        const std::string::size_type slash = library.rfind('/');
        // "/opt/lib/libA.so" gives "/opt/lib/../Media/shader/"; a bare file name gives
        // "./../Media/shader/".
        const std::string libraryFolder    = slash == std::string::npos ? std::string(".") : library.substr(0, slash);
        return libraryFolder + "/../Media/shader/";
    }();
    return folder;
}

} // namespace OSG
