/*
 * Loads shared libraries by path and keeps one SharedObject for each path that loaded.
 * getSharedObject looks in the map first, then opens the library and records it before building
 * the types it brought along. Nothing here closes a library or removes an entry, so returned
 * pointers stay valid.
 */
#include "OSGSharedObjectHandler.h"

#include "OSGLog.h"
#include "OSGSystemState.h"
#include "OSGTypeSystemHooks.h"

#include <dlfcn.h>

namespace OSG
{

SharedObject::SharedObject(std::string name, void* handle) : _name(std::move(name)), _handle(handle) {}

void* SharedObject::getSymbol(const Char8* szSymbol) const
{
    if(_handle == nullptr || szSymbol == nullptr)
        return nullptr;
    return dlsym(_handle, szSymbol);
}

SharedObjectHandler* SharedObjectHandler::the()
{
    // Never deleted, so it can still be used while static objects are destroyed at exit.
    static SharedObjectHandler* handler = new SharedObjectHandler;
    return handler;
}

SharedObjectHandler::SharedObjectHandler() = default;

SharedObject* SharedObjectHandler::findSharedObject(const Char8* szPath) const
{
    if(szPath == nullptr)
        return nullptr;
    // The key is the path text as given, so two spellings of one file get separate entries.
    auto it = _objects.find(szPath);
    return it != _objects.end() ? it->second : nullptr;
}

SharedObject* SharedObjectHandler::getSharedObject(const Char8* szPath)
{
    if(szPath == nullptr || *szPath == '\0')
        return nullptr;
    if(SharedObject* known = findSharedObject(szPath))
        return known;

    // RTLD_NOW makes an unresolved function fail here instead of at its first call.
    void* handle = dlopen(szPath, RTLD_NOW | RTLD_LOCAL);
    if(handle == nullptr)
    {
        const char* error = dlerror();
        SWARNING << "SharedObjectHandler::getSharedObject: cannot load \"" << szPath
                 << "\": " << (error != nullptr ? error : "unknown error") << std::endl;
        return nullptr;
    }

    SharedObject* object = new SharedObject(szPath, handle);
    _objects.emplace(szPath, object);

    // The library's types registered while it loaded; after osgInit they are built now.
    if(GlobalSystemState == Running)
        buildPendingTypes();
    return object;
}

} // namespace OSG
