// Root of the run-time type system: a named type with a parent named by string, an id
// given by the type factory and the initialisation phases types are built in.
#pragma once

#include "OSGBaseTypes.h"

#include <string>

namespace OSG
{

class OSG_BASE_DLLMAPPING TypeBase
{
  public:
    // Init phases, run in this order by osgInit (and at once for types that arrive
    // later). Render and intersect functors and GL extensions register in FactoryPost.
    enum InitPhase
    {
        SystemPre   = 0,
        FactoryPre  = 1,
        FactoryPost = 2,
        SystemPost  = FactoryPost
    };
    static constexpr UInt32 NumInitPhases = 3;

    // Registers the type with the type factory; a name already taken is refused with a
    // warning and the type keeps id 0.
    TypeBase(const Char8* szName, const Char8* szParentName, UInt32 uiNameSpace = 0);
    virtual ~TypeBase();

    TypeBase(const TypeBase&)            = delete;
    TypeBase& operator=(const TypeBase&) = delete;

    UInt32             getId() const { return _uiTypeId; }
    UInt32             getNameSpace() const { return _uiNameSpace; }
    const std::string& getName() const { return _szName; }
    const Char8*       getCName() const { return _szName.c_str(); }
    const std::string& getParentName() const { return _szParentName; }
    const Char8*       getCParentName() const { return _szParentName.c_str(); }

    // The parent type, looked up by name on first use (null for a root type or a parent
    // that is not registered).
    TypeBase* getParent() const;

    // Reflexive: a type is derived from itself.
    bool isDerivedFrom(const TypeBase& other) const;

    bool isRegistered() const { return _uiTypeId != 0; }

    bool operator==(const TypeBase& other) const { return this == &other; }
    bool operator!=(const TypeBase& other) const { return this != &other; }

  protected:
    void setParent(TypeBase* parent) { _pParentType = parent; }

  private:
    std::string       _szName;
    std::string       _szParentName;
    UInt32            _uiNameSpace;
    UInt32            _uiTypeId;
    mutable TypeBase* _pParentType;
};

typedef TypeBase TypeObjectBase;

} // namespace OSG
