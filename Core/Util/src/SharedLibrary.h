#pragma once
// The platform's shared-library conventions and loader (dlopen/dlsym on Linux).

#include <string>
#include <vector>

namespace Util {

class SharedLibrary
{
public:
    using Handle = void*;

    // Name prefix and suffix of the plug-in libraries ("" and ".so").
    static const std::string& getPrefix();
    static const std::string& getSuffix();

    // Opens a library by path (never searched for: the path is used as given). Null on failure;
    // getLastError() then tells why.
    static Handle open(const std::string& path);
    // Address of an exported symbol, null when missing.
    static void* getSymbol(Handle module, const std::string& name);
    static bool close(Handle module);
    // The loader's text for the last failure, empty when there is none.
    static std::string getLastError();
};

// Full paths of the entries of `folder` (not recursing) that are files with the library
// suffix, compared exactly, in the order of the directory listing. Empty when the folder is
// missing.
std::vector<std::string> findSharedLibraries(const std::string& folder);

} // namespace Util
