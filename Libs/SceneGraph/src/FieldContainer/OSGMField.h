// A multi value field: a vector of values. Its storage can be shared with other
// aspects until edited (one aspect here: the sharing is a flag that editing clears).
#pragma once

#include "OSGFieldHandle.h"
#include "OSGFieldTraits.h"

#include <algorithm>
#include <vector>

namespace OSG
{

// Wraps one std::vector and leaves everything that depends on the entry type, such as binary size,
// binary form and text form, to MFieldTraits. Index and iterator rules are those of std::vector
// unless a method checks for itself.
template <class ValueT, Int32 NamespaceI = 0> class MField
{
  public:
    typedef ValueT                                                StoredType;
    typedef std::vector<ValueT>                                   StorageType;
    typedef typename StorageType::iterator                        iterator;
    typedef typename StorageType::const_iterator                  const_iterator;
    // Taken from the vector rather than written as ValueT&, because std::vector<bool> hands out
    // proxy objects instead of real references.
    typedef typename StorageType::reference                       reference;
    typedef typename StorageType::const_reference                 const_reference;
    typedef typename StorageType::size_type                       size_type;
    typedef ValueT                                                value_type;
    typedef FieldTraits<ValueT, NamespaceI>                       MFieldTraits;
    typedef FieldDescription<MFieldTraits, FieldType::MultiField> Description;
    typedef GetMFieldHandle<MField>                               GetHandle;
    typedef std::shared_ptr<GetHandle>                            GetHandlePtr;
    typedef EditMFieldHandle<MField>                              EditHandle;
    typedef std::shared_ptr<EditHandle>                           EditHandlePtr;

    static constexpr FieldType::Cardinality Cardinality = FieldType::MultiField;

    static const FieldType& getClassType();

    MField() : _values(), _uiSharedWith(0) {}
    // Copies the values but not the sharing flag: a new field starts unshared.
    MField(const MField& source) : _values(source._values), _uiSharedWith(0) {}
    ~MField() = default;

    // Replaces the values only; the sharing flag of this field stays as it was.
    MField& operator=(const MField& source)
    {
        _values = source._values;
        return *this;
    }

    // Vector interface.
    size_type       size() const { return _values.size(); }
    bool            empty() const { return _values.empty(); }
    // Not range checked: i must be below size().
    reference       operator[](size_type i) { return _values[i]; }
    const_reference operator[](size_type i) const { return _values[i]; }
    iterator        begin() { return _values.begin(); }
    iterator        end() { return _values.end(); }
    const_iterator  begin() const { return _values.begin(); }
    const_iterator  end() const { return _values.end(); }
    reference       front() { return _values.front(); }
    const_reference front() const { return _values.front(); }
    reference       back() { return _values.back(); }
    const_reference back() const { return _values.back(); }
    void            push_back(const ValueT& value) { _values.push_back(value); }
    iterator        insert(iterator pos, const ValueT& value) { return _values.insert(pos, value); }
    // The index must be at most size(); index == size() appends. Unlike erase(index), nothing is
    // checked here.
    void            insert(size_type index, const ValueT& value) { _values.insert(_values.begin() + index, value); }
    iterator        erase(iterator pos) { return _values.erase(pos); }
    iterator        erase(iterator first, iterator last) { return _values.erase(first, last); }
    // An index at or past the end changes nothing.
    void            erase(size_type index)
    {
        if(index < _values.size())
            _values.erase(_values.begin() + index);
    }
    void           clear() { _values.clear(); }
    void           resize(size_type n, const ValueT& value = ValueT()) { _values.resize(n, value); }
    void           reserve(size_type n) { _values.reserve(n); }
    iterator       find(const ValueT& value) { return std::find(_values.begin(), _values.end(), value); }
    const_iterator find(const ValueT& value) const { return std::find(_values.begin(), _values.end(), value); }
    // Position of the first equal entry, or -1: in {5, 7, 7} the value 7 gives 1.
    Int32          findIndex(const ValueT& value) const
    {
        auto it = find(value);
        return it == _values.end() ? -1 : static_cast<Int32>(it - _values.begin());
    }
    // The range must not come from this field, since std::vector::assign does not allow iterators
    // into itself.
    template <class InputIt> void assign(InputIt first, InputIt last) { _values.assign(first, last); }

    StorageType&       getValues() { return _values; }
    const StorageType& getValues() const { return _values; }
    void               setValues(const StorageType& values) { _values = values; }
    void               setValue(const MField& source) { _values = source._values; }

    // Binary form: a UInt32 count, then the entries.
    SizeT getBinSize() const
    {
        // Has to add up to exactly what copyToBin() writes: three entries of 4 bytes each give 4 +
        // 3 * 4 = 16.
        SizeT size = sizeof(UInt32);
        for(const ValueT& v : _values)
            size += MFieldTraits::getBinSize(v);
        return size;
    }
    void copyToBin(BinaryDataHandler& mem) const
    {
        mem.putValue(static_cast<UInt32>(_values.size()));
        for(const ValueT& v : _values)
            MFieldTraits::copyToBin(mem, v);
    }
    // Entry by entry, so a corrupt count ends at the end of the data, not in a huge
    // allocation; on a read error the field keeps what was read.
    void copyFromBin(BinaryDataHandler& mem)
    {
        UInt32 count = 0;
        // Read before the old entries are cleared, so an exception here leaves the field as it
        // was.
        mem.getValue(count);
        _values.clear();
        for(UInt32 i = 0; i < count; ++i)
        {
            ValueT v = ValueT();
            MFieldTraits::copyFromBin(mem, v);
            // Added only once it is read completely, so an exception in the traits leaves the
            // finished entries and no partial one.
            _values.push_back(v);
        }
    }

    // The mask, the flags and the offset store are not used: the whole vector is copied.
    void syncWith(const MField& source, ConstFieldMaskArg, const UInt32, AspectOffsetStore&)
    {
        if(&source != this)
            _values = source._values;
    }

    // Sharing between aspects (single aspect: the flag only).
    bool isShared() const { return _uiSharedWith != 0; }
    // Only the flag is reset; the values are already this field's own and stay untouched.
    void terminateShare(UInt32, AspectOffsetStore&) { _uiSharedWith = 0; }

    // Appends to `out` without clearing it; the separator goes before each entry but the first, so
    // three entries a, b and c give "a, b, c".
    void pushValueToString(std::string& out) const
    {
        for(size_type i = 0; i < _values.size(); ++i)
        {
            if(i > 0)
                out += ", ";
            MFieldTraits::putToString(_values[i], out);
        }
    }
    // Parses into a local vector, so a bad entry returns false and leaves the field unchanged.
    // Text that is at its end from the start empties the field and returns true.
    bool pushValueFromString(const std::string& in)
    {
        StorageType  values;
        const Char8* p = in.c_str();
        while(!FieldText::atEnd(p))
        {
            ValueT v = ValueT();
            // The loop ends only because this call and skipSeparators() move p forward; a traits
            // class has to keep to that.
            if(!MFieldTraits::getFromCString(v, p))
                return false;
            values.push_back(v);
            FieldText::skipSeparators(p);
        }
        _values.swap(values);
        return true;
    }

    // Compares size and entries in order; the sharing flag plays no part.
    bool operator==(const MField& other) const { return _values == other._values; }

  protected:
    StorageType _values;
    // Non-zero means shared; no copy or assignment carries it over.
    UInt32      _uiSharedWith;
};

} // namespace OSG
