// A single value field: holds one value of its type; copy semantics.
#pragma once

#include "OSGFieldHandle.h"
#include "OSGFieldTraits.h"

namespace OSG
{

// Holds one value and leaves its binary and text forms to FieldTraits, so the class works for each
// value type that has such traits. Size, binary copy and text calls all pass _fieldValue to the
// traits. The handle typedefs name the types through which code that does not know ValueT can read
// or edit the field.
template <class ValueT, Int32 NamespaceI = 0> class SField
{
  public:
    typedef ValueT                                                 StoredType;
    typedef ValueT                                                 ArgumentType;
    typedef FieldTraits<ValueT, NamespaceI>                        SFieldTraits;
    typedef FieldDescription<SFieldTraits, FieldType::SingleField> Description;
    typedef GetSFieldHandle<SField>                                GetHandle;
    typedef std::shared_ptr<GetHandle>                             GetHandlePtr;
    typedef EditSFieldHandle<SField>                               EditHandle;
    typedef std::shared_ptr<EditHandle>                            EditHandlePtr;

    static constexpr FieldType::Cardinality Cardinality = FieldType::SingleField;

    // Defined once per value type where its field types are registered.
    static const FieldType& getClassType();

    // The empty initializer value-initializes the member, so a number starts at 0 and a raw
    // pointer at null.
    SField() : _fieldValue() {}
    explicit SField(const ValueT& value) : _fieldValue(value) {}
    SField(const SField& source) = default;
    ~SField()                    = default;

    SField& operator=(const SField& source) = default;

    // Gives direct access to the stored value; a change made through the reference is not reported
    // anywhere by the field.
    ValueT&       getValue() { return _fieldValue; }
    const ValueT& getValue() const { return _fieldValue; }
    void          setValue(const ValueT& value) { _fieldValue = value; }
    void          setValue(const SField& source) { _fieldValue = source._fieldValue; }

    SizeT getBinSize() const { return SFieldTraits::getBinSize(_fieldValue); }
    void  copyToBin(BinaryDataHandler& mem) const { SFieldTraits::copyToBin(mem, _fieldValue); }
    void  copyFromBin(BinaryDataHandler& mem) { SFieldTraits::copyFromBin(mem, _fieldValue); }

    void syncWith(const SField& source)
    {
        if(&source != this)
            _fieldValue = source._fieldValue;
    }

    void pushValueToString(std::string& out) const { SFieldTraits::putToString(_fieldValue, out); }
    bool pushValueFromString(const std::string& in)
    {
        // Parsing works on a copy, so text that fails halfway leaves the field as it was.
        ValueT       value = _fieldValue;
        const Char8* p     = in.c_str();
        // The traits move p past what they read; atEnd then refuses text left over after a value
        // that parsed well.
        if(!SFieldTraits::getFromCString(value, p) || !FieldText::atEnd(p))
            return false;
        _fieldValue = value;
        return true;
    }

    bool operator==(const SField& other) const { return _fieldValue == other._fieldValue; }

  protected:
    ValueT _fieldValue;
};

} // namespace OSG
