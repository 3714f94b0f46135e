/*
 * Holds the out-of-line parts of the non-template handle classes: lookups that tolerate a missing
 * description, and text conversions that refuse by default. The typed value handles in the header
 * override those conversions, while the typed pointer handles keep the refusals.
 */
#include "OSGFieldHandle.h"

namespace OSG
{

FieldHandle::FieldHandle(const FieldDescriptionBase* pDescription, FieldContainer* pContainer)
    : _pDescription(pDescription), _pContainer(pContainer)
{}

FieldHandle::~FieldHandle() = default;

std::string FieldHandle::getName() const
{
    return _pDescription != nullptr ? _pDescription->getName() : std::string();
}

bool FieldHandle::isInternal() const
{
    return _pDescription != nullptr && _pDescription->isInternal();
}

GetFieldHandle::~GetFieldHandle() = default;

bool GetFieldHandle::pushValueToString(std::string&) const
{
    return false;
}

EditFieldHandle::~EditFieldHandle() = default;

bool EditFieldHandle::pushValueToString(std::string&) const
{
    return false;
}

bool EditFieldHandle::pushValueFromString(const std::string&)
{
    return false;
}

// Defined here so that these destructors, and with them the class type data, need not be emitted
// by each user.
GetFCPtrSFieldHandle::~GetFCPtrSFieldHandle()   = default;
GetFCPtrMFieldHandle::~GetFCPtrMFieldHandle()   = default;
EditFCPtrSFieldHandle::~EditFCPtrSFieldHandle() = default;
EditFCPtrMFieldHandle::~EditFCPtrMFieldHandle() = default;
GetMapFieldHandle::~GetMapFieldHandle()         = default;
EditMapFieldHandle::~EditMapFieldHandle()       = default;

} // namespace OSG
