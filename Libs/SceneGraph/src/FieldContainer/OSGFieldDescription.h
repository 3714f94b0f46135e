// The description of one field of a container type: its field type, name, id, mask,
// documentation, flags and the container's accessors that give handles to the field.
#pragma once

#include "OSGFieldType.h"

#include <string>

namespace OSG
{

// Field flag values handed to the descriptions.
struct Field
{
    static constexpr UInt32 SFDefaultFlags = 0x0100;
    static constexpr UInt32 MFDefaultFlags = 0x0100;
};

class OSG_SYSTEM_DLLMAPPING FieldDescriptionBase
{
  public:
    FieldDescriptionBase(const FieldType& elementType, const Char8* szName, std::string documentation, UInt32 uiFieldId,
                         BitVector vFieldMask, bool bInternal, UInt32 uiFieldFlags, FieldEditMethodSig fEditMethod,
                         FieldGetMethodSig fGetMethod);
    virtual ~FieldDescriptionBase();

    FieldDescriptionBase(const FieldDescriptionBase&)            = delete;
    FieldDescriptionBase& operator=(const FieldDescriptionBase&) = delete;

    const std::string& getName() const { return _szName; }
    const Char8*       getCName() const { return _szName.c_str(); }
    const std::string& getDocumentation() const { return _documentation; }
    UInt32             getFieldId() const { return _uiFieldId; }
    BitVector          getFieldMask() const { return _vFieldMask; }
    const FieldType&   getFieldType() const { return _fieldType; }
    UInt32             getTypeId() const { return _fieldType.getId(); }
    bool               isInternal() const { return _bInternal; }
    UInt32             getFlags() const { return _uiFieldFlags; }
    bool               isSField() const { return _fieldType.getCardinality() == FieldType::SingleField; }
    bool               isMField() const { return !isSField(); }
    bool               isPtrField() const { return _fieldType.isPtrField(); }

    // Handles on this field of `pContainer` (which must be of the described type). An
    // edit handle records the change when it is made.
    GetFieldHandlePtr  createGetHandler(const ReflexiveContainer* pContainer) const;
    EditFieldHandlePtr createEditHandler(ReflexiveContainer* pContainer) const;

  private:
    const FieldType&   _fieldType;
    std::string        _szName;
    std::string        _documentation;
    UInt32             _uiFieldId;
    BitVector          _vFieldMask;
    bool               _bInternal;
    UInt32             _uiFieldFlags;
    FieldEditMethodSig _fEditMethod;
    FieldGetMethodSig  _fGetMethod;
};

// The description of a field with the given traits, cardinality and reference policy.
template <class TraitsT, FieldType::Cardinality CardinalityI, class PolicyT = void,
          FieldType::Class ClassI = FieldType::ValueField>
class FieldDescription : public FieldDescriptionBase
{
  public:
    typedef TraitsT FieldTraitsType;

    FieldDescription(const FieldType& elementType, const Char8* szName, std::string documentation, UInt32 uiFieldId,
                     BitVector vFieldMask, bool bInternal, UInt32 uiFieldFlags, FieldEditMethodSig fEditMethod,
                     FieldGetMethodSig fGetMethod)
        : FieldDescriptionBase(elementType, szName, std::move(documentation), uiFieldId, vFieldMask, bInternal,
                               uiFieldFlags, fEditMethod, fGetMethod)
    {}
};

} // namespace OSG
