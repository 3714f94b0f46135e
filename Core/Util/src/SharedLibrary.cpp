/*
 * Wraps the dynamic loader and lists the library files of a folder. open() records the loader's
 * error text or clears it on success, and getLastError() returns that record; getSymbol() and
 * close() report failure through their return values alone.
 */
#include "SharedLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace Util {

namespace {
// Kept per thread, so the text must be fetched on the thread that called open().
thread_local std::string lastError;
}

const std::string& SharedLibrary::getPrefix()
{
    static const std::string prefix;
    return prefix;
}

const std::string& SharedLibrary::getSuffix()
{
    static const std::string suffix = ".so";
    return suffix;
}

SharedLibrary::Handle SharedLibrary::open(const std::string& path)
{
    // A name without a slash would make the loader search the library path; we only load
    // the file that was named.
    std::string name = path;
    if (name.find('/') == std::string::npos)
        name = "./" + name;
    // RTLD_NOW makes unresolved functions fail here and not at their first call; RTLD_LOCAL keeps
    // the library's symbols out of the lookups of libraries loaded later.
    Handle handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() forgets its text once read, so it is called once and copied.
        const char* reason = dlerror();
        lastError = reason ? reason : "unknown error";
    } else {
        lastError.clear();
    }
    return handle;
}

void* SharedLibrary::getSymbol(Handle module, const std::string& name)
{
    if (!module)
        return nullptr;
    dlerror();
    return dlsym(module, name.c_str());
}

bool SharedLibrary::close(Handle module)
{
    return module && dlclose(module) == 0;
}

std::string SharedLibrary::getLastError()
{
    return lastError;
}

std::vector<std::string> findSharedLibraries(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> result;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return result;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec))
            continue;
        // Only the last extension counts: "libx.so" passes, "libx.so.1" does not.
        if (it->path().extension().string() != SharedLibrary::getSuffix())
            continue;
        result.push_back((fs::path(folder) / it->path().filename()).string());
    }
    return result;
}

} // namespace Util
