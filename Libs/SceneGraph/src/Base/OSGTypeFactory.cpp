/*
 * Keeps the registered types in a map by name and in a vector indexed by type id. registerType
 * fills both; unregisterType erases the name but only nulls the slot, so the other ids keep their
 * meaning and a freed id is not given out again. Both tables hold plain pointers and own no type.
 */
#include "OSGTypeFactory.h"

#include "OSGLog.h"
#include "OSGTypeBase.h"

namespace OSG
{

TypeFactory* TypeFactory::the()
{
    static TypeFactory* factory = new TypeFactory;
    return factory;
}

// Slot 0 is taken by a null entry, so the first type gets id 1 and 0 can mean not registered.
TypeFactory::TypeFactory() : _byId(1, nullptr) {}

UInt32 TypeFactory::registerType(TypeBase* type)
{
    if(type == nullptr || type->getName().empty())
    {
        SWARNING << "TypeFactory::registerType: a type without a name is refused." << std::endl;
        return 0;
    }
    auto it = _byName.find(type->getName());
    if(it != _byName.end())
    {
        SWARNING << "TypeFactory::registerType: a type named \"" << type->getName()
                 << "\" is already registered; the second one is refused." << std::endl;
        return 0;
    }
    UInt32 id = static_cast<UInt32>(_byId.size());
    _byId.push_back(type);
    _byName.emplace(type->getName(), type);
    return id;
}

void TypeFactory::unregisterType(TypeBase* type)
{
    if(type == nullptr)
        return;
    auto it = _byName.find(type->getName());
    // The pointer is compared as well, so that a refused duplicate cannot remove the type that
    // holds the name.
    if(it != _byName.end() && it->second == type)
        _byName.erase(it);
    UInt32 id = type->getId();
    if(id < _byId.size() && _byId[id] == type)
        _byId[id] = nullptr;
}

TypeBase* TypeFactory::findType(const Char8* name) const
{
    if(name == nullptr)
        return nullptr;
    auto it = _byName.find(name);
    return it != _byName.end() ? it->second : nullptr;
}

TypeBase* TypeFactory::findType(UInt32 id) const
{
    return id < _byId.size() ? _byId[id] : nullptr;
}

UInt32 TypeFactory::getNumTypes() const
{
    return static_cast<UInt32>(_byName.size());
}

TypeBase* TypeFactory::getTypeByIndex(UInt32 index) const
{
    // The index counts only live types, in order of id: once id 1 is unregistered, index 0 gives
    // the type with id 2.
    for(TypeBase* t : _byId)
    {
        if(t == nullptr)
            continue;
        if(index == 0)
            return t;
        --index;
    }
    return nullptr;
}

} // namespace OSG
