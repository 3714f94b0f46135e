/*
 * Enters each type in the factory on construction, takes it out on destruction, and follows parent
 * names to answer derivation questions.
 */
#include "OSGTypeBase.h"

#include "OSGTypeFactory.h"

namespace OSG
{

TypeBase::TypeBase(const Char8* szName, const Char8* szParentName, UInt32 uiNameSpace)
    : _szName(szName != nullptr ? szName : ""), _szParentName(szParentName != nullptr ? szParentName : ""),
      _uiNameSpace(uiNameSpace), _uiTypeId(0), _pParentType(nullptr)
{
    _uiTypeId = TypeFactory::the()->registerType(this);
}

TypeBase::~TypeBase()
{
    if(_uiTypeId != 0)
        TypeFactory::the()->unregisterType(this);
}

TypeBase* TypeBase::getParent() const
{
    // Only a parent that was found is kept; a failed lookup is tried again on the next call, so a
    // parent may register after its children.
    if(_pParentType == nullptr && !_szParentName.empty())
        _pParentType = TypeFactory::the()->findType(_szParentName.c_str());
    return _pParentType;
}

bool TypeBase::isDerivedFrom(const TypeBase& other) const
{
    for(const TypeBase* t = this; t != nullptr; t = t->getParent())
    {
        if(t == &other)
            return true;
    }
    return false;
}

} // namespace OSG
