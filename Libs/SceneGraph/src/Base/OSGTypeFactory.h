// The process-wide registry of every type by name and id. Filled by the static type
// objects of any shared library while it loads; they remove themselves when it unloads.
#pragma once

#include "OSGBaseTypes.h"

#include <map>
#include <string>
#include <vector>

namespace OSG
{

class TypeBase;

class OSG_BASE_DLLMAPPING TypeFactory
{
  public:
    // Constructed on first use and never destroyed, so types can register from static
    // constructors of any library and unregister from static destructors.
    static TypeFactory* the();

    // The new type's id (ids start at 1), or 0 with a warning when the name is taken.
    UInt32 registerType(TypeBase* type);
    void   unregisterType(TypeBase* type);

    TypeBase* findType(const Char8* name) const;
    TypeBase* findType(UInt32 id) const;

    // Registered types, including gaps left by unloaded libraries (null entries are
    // skipped by the iteration helpers below).
    UInt32    getNumTypes() const;
    TypeBase* getTypeByIndex(UInt32 index) const; // index into the live types, by id

    typedef std::map<std::string, TypeBase*> TypeNameMap;
    TypeNameMap::const_iterator              beginTypes() const { return _byName.begin(); }
    TypeNameMap::const_iterator              endTypes() const { return _byName.end(); }

  private:
    TypeFactory();

    TypeNameMap            _byName;
    std::vector<TypeBase*> _byId; // slot 0 unused
};

} // namespace OSG
