// Loads shared libraries for the scene graph (plug-in libraries whose types register on
// load). A library stays loaded until the process ends; asking for the same path again
// gives the same object. Types arriving after osgInit are built right after loading.
#pragma once

#include "OSGBaseTypes.h"

#include <map>
#include <string>

namespace OSG
{

class OSG_BASE_DLLMAPPING SharedObject
{
  public:
    const std::string& getName() const { return _name; }
    void*              getHandle() const { return _handle; }
    // A symbol of the library, or null.
    void* getSymbol(const Char8* szSymbol) const;

  private:
    friend class SharedObjectHandler;
    SharedObject(std::string name, void* handle);

    std::string _name;
    void*       _handle;
};

class OSG_BASE_DLLMAPPING SharedObjectHandler
{
  public:
    static SharedObjectHandler* the();

    // Loads the library at `szPath` (dlopen, RTLD_LOCAL); null with a warning in the
    // log when it cannot be loaded.
    SharedObject* getSharedObject(const Char8* szPath);
    SharedObject* findSharedObject(const Char8* szPath) const;
    UInt32        getNumSharedObjects() const { return static_cast<UInt32>(_objects.size()); }

  private:
    SharedObjectHandler();

    std::map<std::string, SharedObject*> _objects;
};

} // namespace OSG
