/*
 * Stores what is known about one field and turns it into handles for that field on a given
 * container. Both create methods call a member function of the container through the pointer
 * stored at construction, and a null container or accessor gives an empty handle pointer.
 */
#include "OSGFieldDescription.h"

#include "OSGFieldHandle.h"
#include "OSGReflexiveContainer.h"

namespace OSG
{

// The field type is kept by reference, so it must outlive the description; a null name becomes an
// empty string.
FieldDescriptionBase::FieldDescriptionBase(const FieldType& elementType, const Char8* szName, std::string documentation,
                                           UInt32 uiFieldId, BitVector vFieldMask, bool bInternal, UInt32 uiFieldFlags,
                                           FieldEditMethodSig fEditMethod, FieldGetMethodSig fGetMethod)
    : _fieldType(elementType), _szName(szName != nullptr ? szName : ""), _documentation(std::move(documentation)),
      _uiFieldId(uiFieldId), _vFieldMask(vFieldMask), _bInternal(bInternal), _uiFieldFlags(uiFieldFlags),
      _fEditMethod(fEditMethod), _fGetMethod(fGetMethod)
{}

FieldDescriptionBase::~FieldDescriptionBase() = default;

GetFieldHandlePtr FieldDescriptionBase::createGetHandler(const ReflexiveContainer* pContainer) const
{
    if(pContainer == nullptr || _fGetMethod == nullptr)
        return GetFieldHandlePtr();
    return (pContainer->*_fGetMethod)();
}

EditFieldHandlePtr FieldDescriptionBase::createEditHandler(ReflexiveContainer* pContainer) const
{
    if(pContainer == nullptr || _fEditMethod == nullptr)
        return EditFieldHandlePtr();
    return (pContainer->*_fEditMethod)();
}

} // namespace OSG
