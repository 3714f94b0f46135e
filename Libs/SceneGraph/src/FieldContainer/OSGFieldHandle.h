// Handles give reflective access to one field of one container: get handles read,
// edit handles change (making an edit handle records the change). Kinds are told apart
// by dynamic_cast: value fields (GetSFieldHandle<F>, GetMFieldHandle<F>, ...), container
// pointers (GetFCPtrSFieldHandle, GetFCPtrMFieldHandle, ...) and maps (GetMapFieldHandle).
// A container gives no handle (a null pointer) for a field it does not have.
#pragma once

#include "OSGFieldDescription.h"
#include "OSGFieldType.h"

#include <functional>
#include <string>

namespace OSG
{

// Common base of the get and edit handles. It holds plain pointers to the description and the
// container and frees neither, so a handle must not be used once its container is gone.
class OSG_SYSTEM_DLLMAPPING FieldHandle
{
  public:
    FieldHandle(const FieldDescriptionBase* pDescription, FieldContainer* pContainer);
    virtual ~FieldHandle();

    virtual bool             isValid() const = 0;
    virtual const FieldType& getType() const = 0;
    // Number of elements: 1 for a single field.
    virtual UInt32 size() const = 0;

    const FieldDescriptionBase* getDescription() const { return _pDescription; }
    FieldContainer*             getContainer() const { return _pContainer; }
    // Empty when the handle has no description, so it can be called on a handle made without one.
    std::string                 getName() const;
    bool                        isInternal() const;
    // Goes through the virtual getType(). The typed handles answer that from the field class, not
    // from the field object, so the cardinality is known even when the field pointer is null.
    FieldType::Cardinality      getCardinality() const { return getType().getCardinality(); }
    bool                        isPointerField() const { return getType().isPtrField(); }

  protected:
    const FieldDescriptionBase* _pDescription;
    FieldContainer*             _pContainer;
};

// Get and edit handles are siblings under FieldHandle: an edit handle is not also a get handle, so
// code that accepts both has to try a dynamic_cast for each kind.
class OSG_SYSTEM_DLLMAPPING GetFieldHandle : public FieldHandle
{
  public:
    using FieldHandle::FieldHandle;
    ~GetFieldHandle() override;

    // The value in the text form of the ASCII scene format (components separated by
    // blanks, strings quoted, multi-field entries separated by ", "). False for fields
    // without a text form (pointers, maps).
    virtual bool pushValueToString(std::string& out) const;
};

class OSG_SYSTEM_DLLMAPPING EditFieldHandle : public FieldHandle
{
  public:
    using FieldHandle::FieldHandle;
    ~EditFieldHandle() override;

    // Refuses by default, like pushValueFromString() below; a handle kind with a text form has to
    // override both to be written and read back.
    virtual bool pushValueToString(std::string& out) const;
    // Parses the text form; on a parse error the field is left unchanged and the
    // result is false.
    virtual bool pushValueFromString(const std::string& in);
};

// ---- typed handles -----------------------------------------------------------------

// What every typed handle shares: the field it reaches (FieldPtrT is const for get
// handles) and the field's type.
template <class FieldT, class HandleBaseT, class FieldPtrT> class TypedFieldHandle : public HandleBaseT
{
  public:
    TypedFieldHandle(FieldPtrT pField, const FieldDescriptionBase* pDescription, FieldContainer* pContainer)
        : HandleBaseT(pDescription, pContainer), _pField(pField)
    {}

    // A handle object can exist without a field behind it. The methods below test for this
    // themselves, except the dereferencing operators of the value handles.
    bool             isValid() const override { return _pField != nullptr; }
    const FieldType& getType() const override { return FieldT::getClassType(); }
    FieldPtrT        getField() const { return _pField; }

  protected:
    FieldPtrT _pField;
};

// ---- value fields --------------------------------------------------------------------

template <class FieldT, class HandleBaseT, class FieldPtrT>
class ValueFieldHandle : public TypedFieldHandle<FieldT, HandleBaseT, FieldPtrT>
{
  public:
    using TypedFieldHandle<FieldT, HandleBaseT, FieldPtrT>::TypedFieldHandle;

    // The branch is chosen at compile time, so a single field class needs no size() of its own. A
    // single field reports 1 even when the field pointer is null, whereas a multi field then
    // reports 0.
    UInt32 size() const override
    {
        if constexpr(FieldT::Cardinality == FieldType::SingleField)
            return 1;
        else
            return this->_pField != nullptr ? static_cast<UInt32>(this->_pField->size()) : 0;
    }
    // With no field the result is false and the output string is left as it was.
    bool pushValueToString(std::string& out) const override
    {
        if(this->_pField == nullptr)
            return false;
        this->_pField->pushValueToString(out);
        return true;
    }

    // Neither operator tests the pointer, so the caller must know that isValid() holds before
    // using them.
    FieldPtrT              operator->() const { return this->_pField; }
    // The decltype is never evaluated; it only yields the reference type, const FieldT& for get
    // handles and FieldT& for edit handles, so constness follows the handle kind.
    decltype(*FieldPtrT()) operator*() const { return *this->_pField; }
};

// Adds no behaviour but gives a distinct type for dynamic_cast. The cast succeeds only for exactly
// the same FieldT, because instantiations for different field classes are unrelated.
template <class FieldT> class GetSFieldHandle : public ValueFieldHandle<FieldT, GetFieldHandle, const FieldT*>
{
  public:
    using ValueFieldHandle<FieldT, GetFieldHandle, const FieldT*>::ValueFieldHandle;
};

template <class FieldT> class GetMFieldHandle : public ValueFieldHandle<FieldT, GetFieldHandle, const FieldT*>
{
  public:
    using ValueFieldHandle<FieldT, GetFieldHandle, const FieldT*>::ValueFieldHandle;
};

// Here the field pointer is not const, so getField() and the operators allow direct writes to the
// field.
template <class FieldT> class EditSFieldHandle : public ValueFieldHandle<FieldT, EditFieldHandle, FieldT*>
{
  public:
    using ValueFieldHandle<FieldT, EditFieldHandle, FieldT*>::ValueFieldHandle;

    // The null test comes first and short-circuits, so a handle without a field reports failure
    // instead of parsing.
    bool pushValueFromString(const std::string& in) override
    {
        return this->_pField != nullptr && this->_pField->pushValueFromString(in);
    }
};

template <class FieldT> class EditMFieldHandle : public ValueFieldHandle<FieldT, EditFieldHandle, FieldT*>
{
  public:
    using ValueFieldHandle<FieldT, EditFieldHandle, FieldT*>::ValueFieldHandle;

    bool pushValueFromString(const std::string& in) override
    {
        return this->_pField != nullptr && this->_pField->pushValueFromString(in);
    }
};

// ---- container pointer fields ------------------------------------------------------

class OSG_SYSTEM_DLLMAPPING GetFCPtrSFieldHandle : public GetFieldHandle
{
  public:
    using GetFieldHandle::GetFieldHandle;
    ~GetFCPtrSFieldHandle() override;

    UInt32                  size() const override { return 1; }
    virtual FieldContainer* get() const = 0;
};

// Unlike the single pointer handle, this one leaves size() pure, as the count depends on the field
// object.
class OSG_SYSTEM_DLLMAPPING GetFCPtrMFieldHandle : public GetFieldHandle
{
  public:
    using GetFieldHandle::GetFieldHandle;
    ~GetFCPtrMFieldHandle() override;

    virtual FieldContainer* get(UInt32 index) const = 0;
};

class OSG_SYSTEM_DLLMAPPING EditFCPtrSFieldHandle : public EditFieldHandle
{
  public:
    using EditFieldHandle::EditFieldHandle;
    ~EditFCPtrSFieldHandle() override;

    UInt32                  size() const override { return 1; }
    // A null result is an ordinary value here, meaning that the field points at nothing or that
    // the handle has no field.
    virtual FieldContainer* get() const = 0;
    // False when the container is not of the field's target type.
    virtual bool set(FieldContainer* pNewElement) = 0;
};

class OSG_SYSTEM_DLLMAPPING EditFCPtrMFieldHandle : public EditFieldHandle
{
  public:
    using EditFieldHandle::EditFieldHandle;
    ~EditFCPtrMFieldHandle() override;

    // The bool results below tell whether the change was made: false means that it was refused and
    // the field was not touched.
    virtual FieldContainer* get(UInt32 index) const                            = 0;
    virtual bool            add(FieldContainer* pNewElement)                   = 0;
    virtual bool            remove(UInt32 index)                               = 0;
    virtual bool            removeObject(FieldContainer* pElement)             = 0;
    virtual bool            insert(UInt32 index, FieldContainer* pNewElement)  = 0;
    virtual bool            replace(UInt32 index, FieldContainer* pNewElement) = 0;
    virtual void            clear()                                            = 0;
};

// Reading a single pointer field's target, for its get and edit handles.
template <class FieldT, class HandleBaseT, class FieldPtrT>
class FCPtrSFieldReader : public TypedFieldHandle<FieldT, HandleBaseT, FieldPtrT>
{
  public:
    using TypedFieldHandle<FieldT, HandleBaseT, FieldPtrT>::TypedFieldHandle;

    // An empty pointer and a missing field both read as null; isValid() tells them apart.
    FieldContainer* get() const override { return this->_pField != nullptr ? this->_pField->getValue() : nullptr; }
};

// Reading a multi pointer field's targets (null past the end), for its get and edit handles.
template <class FieldT, class HandleBaseT, class FieldPtrT>
class FCPtrMFieldReader : public TypedFieldHandle<FieldT, HandleBaseT, FieldPtrT>
{
  public:
    using TypedFieldHandle<FieldT, HandleBaseT, FieldPtrT>::TypedFieldHandle;

    UInt32 size() const override { return this->_pField != nullptr ? static_cast<UInt32>(this->_pField->size()) : 0; }
    // With 3 entries, get(2) gives the last one and get(3) gives null. A stored entry may be null
    // as well, so loop up to size() rather than until the first null.
    FieldContainer* get(UInt32 index) const override
    {
        return (this->_pField != nullptr && index < this->_pField->size()) ? (*this->_pField)[index] : nullptr;
    }
};

template <class FieldT>
class GetTypedFCPtrSFieldHandle : public FCPtrSFieldReader<FieldT, GetFCPtrSFieldHandle, const FieldT*>
{
  public:
    using FCPtrSFieldReader<FieldT, GetFCPtrSFieldHandle, const FieldT*>::FCPtrSFieldReader;
};

template <class FieldT>
class GetTypedFCPtrMFieldHandle : public FCPtrMFieldReader<FieldT, GetFCPtrMFieldHandle, const FieldT*>
{
  public:
    using FCPtrMFieldReader<FieldT, GetFCPtrMFieldHandle, const FieldT*>::FCPtrMFieldReader;
};

// Checks the type of the new target, then writes either through the set method, if one was given,
// or straight into the field.
template <class FieldT>
class EditTypedFCPtrSFieldHandle : public FCPtrSFieldReader<FieldT, EditFCPtrSFieldHandle, FieldT*>
{
  public:
    typedef typename FieldT::ObjectType            ObjectType;
    typedef std::function<void(ObjectType* const)> SetMethod;

    using FCPtrSFieldReader<FieldT, EditFCPtrSFieldHandle, FieldT*>::FCPtrSFieldReader;

    bool set(FieldContainer* pNewElement) override
    {
        // A dynamic_cast of null is also null, so p alone cannot tell a request to clear the
        // pointer from a container of the wrong type. Comparing with the argument does:
        // set(nullptr) goes on with a null p, and a wrong type returns false.
        ObjectType* p = dynamic_cast<ObjectType*>(pNewElement);
        if(this->_pField == nullptr || (pNewElement != nullptr && p == nullptr))
            return false;
        // The set method replaces the direct write and is not an addition to it, so it has to
        // store the value itself. It may be called with null.
        if(_fSetMethod)
            _fSetMethod(p);
        else
            this->_pField->setValue(p);
        return true;
    }

    // Passing an empty function brings back the direct write to the field.
    void setSetMethod(SetMethod fMethod) { _fSetMethod = std::move(fMethod); }

  private:
    SetMethod _fSetMethod;
};

// Each change is checked first for a field, a valid index and the right type. Add, remove,
// removeObject and clear then use their callback if one is set, and otherwise act on the field
// directly.
template <class FieldT>
class EditTypedFCPtrMFieldHandle : public FCPtrMFieldReader<FieldT, EditFCPtrMFieldHandle, FieldT*>
{
  public:
    typedef typename FieldT::ObjectType            ObjectType;
    typedef std::function<void(ObjectType* const)> AddMethod;
    // Receives an index that remove() has already checked against the current size.
    typedef std::function<void(UInt32)>            RemoveMethod;
    typedef std::function<void(ObjectType* const)> RemoveObjMethod;
    typedef std::function<void()>                  ClearMethod;

    using FCPtrMFieldReader<FieldT, EditFCPtrMFieldHandle, FieldT*>::FCPtrMFieldReader;

    // Null is accepted and becomes a null entry or a null argument to the add method; only a
    // non-null container of another type is refused.
    bool add(FieldContainer* pNewElement) override
    {
        ObjectType* p = cast(pNewElement);
        if(this->_pField == nullptr || (pNewElement != nullptr && p == nullptr))
            return false;
        if(_fAddMethod)
            _fAddMethod(p);
        else
            this->_pField->push_back(p);
        return true;
    }
    bool remove(UInt32 index) override
    {
        // The index must name an existing entry: with 3 entries, 0 to 2 are accepted and 3 is
        // refused.
        if(this->_pField == nullptr || index >= this->_pField->size())
            return false;
        if(_fRemoveMethod)
            _fRemoveMethod(index);
        else
            this->_pField->erase(index);
        return true;
    }
    bool removeObject(FieldContainer* pElement) override
    {
        ObjectType* p = cast(pElement);
        // A null p is refused whether the argument was null or of the wrong type, so a null entry
        // has to be removed by its index. A negative findIndex() means that the container is not
        // in the field.
        if(this->_pField == nullptr || p == nullptr || this->_pField->findIndex(p) < 0)
            return false;
        if(_fRemoveObjMethod)
            _fRemoveObjMethod(p);
        else
            this->_pField->erase(this->_pField->findIndex(p));
        return true;
    }
    bool insert(UInt32 index, FieldContainer* pNewElement) override
    {
        ObjectType* p = cast(pNewElement);
        // An index equal to the size is allowed here, unlike in remove() and replace(): with 3
        // entries, insert(3, p) puts p at the end and insert(4, p) is refused.
        if(this->_pField == nullptr || index > this->_pField->size() || (pNewElement != nullptr && p == nullptr))
            return false;
        this->_pField->insert(index, p);
        return true;
    }
    bool replace(UInt32 index, FieldContainer* pNewElement) override
    {
        ObjectType* p = cast(pNewElement);
        // The entry must already exist, so the size itself is out of range and an empty field
        // refuses every index.
        if(this->_pField == nullptr || index >= this->_pField->size() || (pNewElement != nullptr && p == nullptr))
            return false;
        this->_pField->replace(index, p);
        return true;
    }
    void clear() override
    {
        // There is no result to report a missing field with, so the call simply does nothing.
        if(this->_pField == nullptr)
            return;
        if(_fClearMethod)
            _fClearMethod();
        else
            this->_pField->clear();
    }

    void setAddMethod(AddMethod f) { _fAddMethod = std::move(f); }
    void setRemoveMethod(RemoveMethod f) { _fRemoveMethod = std::move(f); }
    void setRemoveObjMethod(RemoveObjMethod f) { _fRemoveObjMethod = std::move(f); }
    void setClearMethod(ClearMethod f) { _fClearMethod = std::move(f); }

  private:
    // Gives null both for a null argument and for a container of another type; callers that accept
    // null must compare with the original pointer.
    static ObjectType* cast(FieldContainer* p) { return dynamic_cast<ObjectType*>(p); }

    AddMethod       _fAddMethod;
    RemoveMethod    _fRemoveMethod;
    RemoveObjMethod _fRemoveObjMethod;
    ClearMethod     _fClearMethod;
};

// Parent pointers are set only by linking a child; their edit handles read but refuse
// every change.
template <class FieldT>
class EditParentFCPtrSFieldHandle : public FCPtrSFieldReader<FieldT, EditFCPtrSFieldHandle, FieldT*>
{
  public:
    using FCPtrSFieldReader<FieldT, EditFCPtrSFieldHandle, FieldT*>::FCPtrSFieldReader;

    // Refuses null too, so a parent link cannot be cleared through this handle either.
    bool set(FieldContainer*) override { return false; }
};

template <class FieldT>
class EditParentFCPtrMFieldHandle : public FCPtrMFieldReader<FieldT, EditFCPtrMFieldHandle, FieldT*>
{
  public:
    using FCPtrMFieldReader<FieldT, EditFCPtrMFieldHandle, FieldT*>::FCPtrMFieldReader;

    bool add(FieldContainer*) override { return false; }
    bool remove(UInt32) override { return false; }
    bool removeObject(FieldContainer*) override { return false; }
    bool insert(UInt32, FieldContainer*) override { return false; }
    bool replace(UInt32, FieldContainer*) override { return false; }
    // Does nothing and cannot signal the refusal, so a caller must not assume that the field is
    // empty afterwards.
    void clear() override {}
};

// ---- map fields (attachments) ------------------------------------------------------

class OSG_SYSTEM_DLLMAPPING GetMapFieldHandle : public GetFieldHandle
{
  public:
    // The callback returns true to go on to the next container and false to stop.
    typedef std::function<bool(FieldContainer*)> TraverseCallback;

    using GetFieldHandle::GetFieldHandle;
    ~GetMapFieldHandle() override;

    // Calls `callback` for every container in the map, in key order, until it returns
    // false; the result is false when a call returned false.
    virtual bool traverse(TraverseCallback callback) const = 0;
};

// Not derived from GetMapFieldHandle, so it declares traverse() again; the shared callback type
// lets one callback serve both kinds.
class OSG_SYSTEM_DLLMAPPING EditMapFieldHandle : public EditFieldHandle
{
  public:
    typedef GetMapFieldHandle::TraverseCallback TraverseCallback;

    using EditFieldHandle::EditFieldHandle;
    ~EditMapFieldHandle() override;

    virtual bool traverse(TraverseCallback callback) const = 0;
    // Adds `pElement` under the key's binding (the key is the decimal binding).
    virtual bool add(FieldContainer* pElement, const std::string& key) = 0;
    virtual void clear()                                               = 0;
};

} // namespace OSG
