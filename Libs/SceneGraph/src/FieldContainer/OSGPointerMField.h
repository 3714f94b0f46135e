// Multi container pointer fields: PointerMField<T*, Policy> (MFUnrecXPtr ...),
// ChildPointerMField<T*, Policy> (MFUnrecChildXPtr) and ParentPointerMField<T*>
// (MFParentXPtr). Every entry holds a reference by the policy; removed entries release
// theirs. Binary form: a UInt32 count and one container id per entry.
#pragma once

#include "OSGPointerFieldCommon.h"

#include <algorithm>
#include <vector>

namespace OSG
{

// Stores raw pointers and pairs every entry with one acquire() and one release(), so a target
// listed twice holds two references and, in a child field, is linked twice. The iterators are
// const: writing an entry through one would bypass this pairing, so changes have to go through the
// methods.
template <class ObjT, class RefCountPolicyT, class LinkT>
class PointerMFieldCommon : public PointerFieldTargets<ObjT, RefCountPolicyT, LinkT>
{
    typedef PointerFieldTargets<ObjT, RefCountPolicyT, LinkT> Inherited;

  public:
    typedef ObjT*                                value_type;
    typedef std::vector<ObjT*>                   StorageType;
    typedef typename StorageType::const_iterator const_iterator;
    typedef typename StorageType::size_type      size_type;

    static constexpr FieldType::Cardinality Cardinality = FieldType::MultiField;

    size_type      size() const { return _values.size(); }
    bool           empty() const { return _values.empty(); }
    // Passes the entry through the policy's validate(), which the iterators and find() do not do.
    // The index is not checked; at() is the checked form.
    ObjT*          operator[](size_type i) const { return RefCountPolicyT::validate(_values[i]); }
    ObjT*          at(size_type i) const { return i < _values.size() ? (*this)[i] : nullptr; }
    ObjT*          front() const { return (*this)[0]; }
    // The field must not be empty: size() - 1 would wrap around to the largest size_type.
    ObjT*          back() const { return (*this)[_values.size() - 1]; }
    const_iterator begin() const { return _values.begin(); }
    const_iterator end() const { return _values.end(); }

    const_iterator find(ObjT* value) const { return std::find(_values.begin(), _values.end(), value); }
    // Position of the first match or -1; null can be looked up like any other entry.
    Int32          findIndex(ObjT* value) const
    {
        auto it = find(value);
        return it == _values.end() ? -1 : static_cast<Int32>(it - _values.begin());
    }

    void push_back(ObjT* value)
    {
        this->acquire(value);
        _values.push_back(value);
    }

    void insert(size_type index, ObjT* value)
    {
        // A position past the end appends: index 9 in a field of 3 entries becomes 3.
        if(index > _values.size())
            index = _values.size();
        this->acquire(value);
        _values.insert(_values.begin() + index, value);
    }

    // An index at or past the end changes nothing.
    void erase(size_type index)
    {
        if(index >= _values.size())
            return;
        // Taken out of the vector before it is released, so code that runs because of the release
        // no longer finds the entry here.
        ObjT* old = _values[index];
        _values.erase(_values.begin() + index);
        this->release(old);
    }

    // The iterator must belong to this field; end() becomes index size(), which the index version
    // ignores.
    void erase(const_iterator pos) { erase(static_cast<size_type>(pos - _values.begin())); }

    void replace(size_type index, ObjT* value)
    {
        if(index >= _values.size())
            return;
        // The new target comes in before the old one goes. If both are the same object, releasing
        // first could drop its last reference and destroy it while it is still needed.
        this->acquire(value);
        ObjT* old      = _values[index];
        _values[index] = value;
        this->release(old);
    }

    // Targets are let go last first: a target shared by many (a core of thousands of nodes)
    // then loses each holder at the end of its parents, where removing it moves nothing.
    void clear()
    {
        StorageType old;
        // The swap empties the field before the first release, so code reached from a release sees
        // an empty field and not a half cleared one.
        old.swap(_values);
        releaseAll(old);
    }

    // New entries are `value` (null by default); removed entries release theirs.
    void resize(size_type n, ObjT* value = nullptr)
    {
        // Shrinks from the end, one entry at a time: going from 5 to 3 releases entry 4, then
        // entry 3.
        while(_values.size() > n)
        {
            ObjT* old = _values.back();
            _values.pop_back();
            this->release(old);
        }
        while(_values.size() < n)
        {
            // Each new entry takes a reference of its own: growing by two with the same value
            // acquires it twice.
            this->acquire(value);
            _values.push_back(value);
        }
    }

    void reserve(size_type n) { _values.reserve(n); }

    template <class InputIt> void assign(InputIt first, InputIt last)
    {
        // Copied first, so the range may come from this very field.
        StorageType values(first, last);
        // All new targets are acquired before any old one is released, so a target in both lists
        // keeps a reference throughout.
        for(ObjT* p : values)
            this->acquire(p);
        // After the swap the field holds the new entries and `values` the old ones, which are then
        // released.
        values.swap(_values);
        releaseAll(values);
    }

    // One UInt32 for the count and one per id, as copyToBin() writes them: three entries take 4 *
    // (1 + 3) = 16 bytes.
    SizeT getBinSize() const { return sizeof(UInt32) * (1 + _values.size()); }
    void  copyToBin(BinaryDataHandler& mem) const
    {
        mem.putValue(static_cast<UInt32>(_values.size()));
        // Goes through operator[] so that the policy validates each entry; a null entry is written
        // as id 0.
        for(size_type i = 0; i < _values.size(); ++i)
            mem.putValue(containerIdOf((*this)[i]));
    }
    void copyFromBin(BinaryDataHandler& mem)
    {
        UInt32 count = 0;
        mem.getValue(count);
        clear();
        // An id that gives no fitting target still adds a null entry, so later entries keep their
        // positions.
        for(UInt32 i = 0; i < count; ++i)
            push_back(Inherited::readTarget(mem));
    }

  protected:
    explicit PointerMFieldCommon(LinkT link) : Inherited(link), _values() {}
    // The link is a member of the base class, which is destroyed later, so releasing still works
    // here.
    ~PointerMFieldCommon() { clear(); }

    // Works on a list that has already been swapped out of the field, so _values is not touched.
    void releaseAll(const StorageType& values)
    {
        for(auto it = values.rbegin(); it != values.rend(); ++it)
            this->release(*it);
    }

    StorageType _values;
};

// Declared without a body: only the specialization for pointer types below can be used.
template <class PtrT, class RefCountPolicyT, Int32 NamespaceI = 0> class PointerMField;

template <class ObjT, class RefCountPolicyT, Int32 NamespaceI>
class PointerMField<ObjT*, RefCountPolicyT, NamespaceI>
    : public PointerMFieldCommon<ObjT, RefCountPolicyT, NoParentLink>
{
    typedef PointerMFieldCommon<ObjT, RefCountPolicyT, NoParentLink> Inherited;

  public:
    typedef FieldTraits<ObjT*, NamespaceI>                                                              MFieldTraits;
    typedef FieldDescription<MFieldTraits, FieldType::MultiField, RefCountPolicyT, FieldType::PtrField> Description;
    typedef GetTypedFCPtrMFieldHandle<PointerMField>                                                    GetHandle;
    typedef std::shared_ptr<GetHandle>                                                                  GetHandlePtr;
    typedef EditTypedFCPtrMFieldHandle<PointerMField>                                                   EditHandle;
    typedef std::shared_ptr<EditHandle>                                                                 EditHandlePtr;

    // The type depends on the reference policy as well, through its Kind, so fields of one target
    // type with different policies can be told apart.
    static const FieldType& getClassType()
    {
        return MFieldTraits::getPointerFieldType(FieldType::MultiField, RefCountPolicyT::Kind);
    }

    PointerMField() : Inherited(NoParentLink()) {}
    // Acquires every target anew; the copy shares no references with the source.
    PointerMField(const PointerMField& source) : Inherited(NoParentLink())
    {
        this->assign(source.begin(), source.end());
    }
    PointerMField& operator=(const PointerMField& source)
    {
        if(this != &source)
            this->assign(source.begin(), source.end());
        return *this;
    }

    // Mask, flags and offset store are not used: all entries are replaced by those of the source.
    void syncWith(const PointerMField& source, ConstFieldMaskArg, const UInt32, AspectOffsetStore&)
    {
        if(this != &source)
            this->assign(source.begin(), source.end());
    }
};

template <class PtrT, class RefCountPolicyT, Int32 NamespaceI = 0> class ChildPointerMField;

// Adds the parent link to each acquire and release. The link is bound to one enclosing container,
// which is why copying is ruled out: a copy would link its targets to the container of the source.
template <class ObjT, class RefCountPolicyT, Int32 NamespaceI>
class ChildPointerMField<ObjT*, RefCountPolicyT, NamespaceI>
    : public PointerMFieldCommon<ObjT, RefCountPolicyT, ChildParentLink>
{
    typedef PointerMFieldCommon<ObjT, RefCountPolicyT, ChildParentLink> Inherited;

  public:
    typedef FieldTraits<ObjT*, NamespaceI> MFieldTraits;
    typedef FieldDescription<MFieldTraits, FieldType::MultiField, RefCountPolicyT, FieldType::ChildPtrField>
                                                           Description;
    typedef GetTypedFCPtrMFieldHandle<ChildPointerMField>  GetHandle;
    typedef std::shared_ptr<GetHandle>                     GetHandlePtr;
    typedef EditTypedFCPtrMFieldHandle<ChildPointerMField> EditHandle;
    typedef std::shared_ptr<EditHandle>                    EditHandlePtr;

    static const FieldType& getClassType() { return MFieldTraits::getChildFieldType(FieldType::MultiField); }

    // The enclosing container is kept as a raw pointer and is used again when the destructor
    // unlinks the targets, so it must still be usable then.
    ChildPointerMField(FieldContainer* pEnclosing, UInt16 childFieldId, UInt16 parentFieldId)
        : Inherited(ChildParentLink(pEnclosing, childFieldId, parentFieldId))
    {}
    ChildPointerMField(const ChildPointerMField&)            = delete;
    ChildPointerMField& operator=(const ChildPointerMField&) = delete;

    UInt16 getChildFieldId() const { return this->_link.getChildFieldId(); }
    UInt16 getParentFieldId() const { return this->_link.getParentFieldId(); }
};

template <class PtrT, Int32 NamespaceI = 0> class ParentPointerMField;

// Back links to the holders of a container, kept as plain pointers without references. Two vectors
// run in parallel: entry i of _parentFieldPos belongs to entry i of _values, so both must change
// together.
template <class ObjT, Int32 NamespaceI> class ParentPointerMField<ObjT*, NamespaceI>
{
  public:
    typedef ObjT                                 ObjectType;
    typedef ObjT*                                StoredType;
    typedef std::vector<ObjT*>                   StorageType;
    typedef typename StorageType::const_iterator const_iterator;
    typedef typename StorageType::size_type      size_type;
    typedef FieldTraits<ObjT*, NamespaceI>       MFieldTraits;
    typedef FieldDescription<MFieldTraits, FieldType::MultiField, NoRefCountPolicy, FieldType::ParentPtrField>
                                                             Description;
    typedef GetTypedFCPtrMFieldHandle<ParentPointerMField>   GetHandle;
    typedef std::shared_ptr<GetHandle>                       GetHandlePtr;
    typedef EditParentFCPtrMFieldHandle<ParentPointerMField> EditHandle;
    typedef std::shared_ptr<EditHandle>                      EditHandlePtr;

    static constexpr FieldType::Cardinality Cardinality = FieldType::MultiField;

    static const FieldType& getClassType() { return MFieldTraits::getParentFieldType(FieldType::MultiField); }

    ParentPointerMField()                                      = default;
    ParentPointerMField(const ParentPointerMField&)            = delete;
    ParentPointerMField& operator=(const ParentPointerMField&) = delete;

    size_type      size() const { return _values.size(); }
    bool           empty() const { return _values.empty(); }
    ObjT*          operator[](size_type i) const { return _values[i]; }
    const_iterator begin() const { return _values.begin(); }
    const_iterator end() const { return _values.end(); }
    // The id of the child field through which holder i was linked; the index is not checked.
    UInt16         getParentFieldPos(size_type i) const { return _parentFieldPos[i]; }

    // Looked up from the end, where the holders let go first stand (see clear()).
    Int32 findIndex(ObjT* value) const
    {
        auto it = std::find(_values.rbegin(), _values.rend(), value);
        // Turns the reverse iterator into a forward index: in {A, B, A} a search for A stops at
        // rbegin(), the distance to rend() is 3, and 3 - 1 gives 2.
        return it == _values.rend() ? -1 : static_cast<Int32>(_values.rend() - it) - 1;
    }
    void push_back(ObjT* value, UInt16 childFieldId)
    {
        _values.push_back(value);
        _parentFieldPos.push_back(childFieldId);
    }
    void erase(size_type index)
    {
        if(index >= _values.size())
            return;
        // Both vectors lose the same index, otherwise every later holder would be paired with a
        // wrong field id.
        _values.erase(_values.begin() + index);
        _parentFieldPos.erase(_parentFieldPos.begin() + index);
    }

    // Zero bytes, in step with the two empty functions below.
    SizeT getBinSize() const { return 0; }
    void  copyToBin(BinaryDataHandler&) const {}
    void  copyFromBin(BinaryDataHandler&) {}

  private:
    StorageType         _values;
    std::vector<UInt16> _parentFieldPos;
};

} // namespace OSG
