// Holders of containers: RefCountPtr<T, Policy> (XRecPtr, XUnrecPtr, XWeakPtr,
// XUnrefdPtr) and TransitPtr<T>, the owning hand-off that create() returns and that
// moves its reference into the first holder it is assigned to.
#pragma once

#include "OSGRefCountPolicies.h"

#include <cstddef>
#include <functional>

namespace OSG
{

// A non-null TransitPtr stands for one unrecorded reference, which its destructor releases.
// Copying and assigning take a const source and still empty it, so after a hand-off only the
// newest TransitPtr may be used.
template <class ObjT> class TransitPtr
{
  public:
    typedef ObjT Object;

    TransitPtr() : _pObj(nullptr) {}
    TransitPtr(std::nullptr_t) : _pObj(nullptr) {}

    // Takes a reference of its own on `p`.
    explicit TransitPtr(ObjT* p) : _pObj(p) { UnrecordedRefCountPolicy::addRef(_pObj); }

    template <class OtherObjT, class OtherPolicyT>
    explicit TransitPtr(const RefCountPtr<OtherObjT, OtherPolicyT>& other) : _pObj(other.get())
    {
        // A weak holder whose container is gone gives null here, and addRef ignores null.
        UnrecordedRefCountPolicy::addRef(_pObj);
    }

    // Copying hands the reference on; the source is empty afterwards.
    TransitPtr(const TransitPtr& other) : _pObj(other._pObj) { other._pObj = nullptr; }

    // The source is emptied and its reference moves along, so no count changes.
    template <class OtherObjT> TransitPtr(const TransitPtr<OtherObjT>& other) : _pObj(other.release()) {}

    ~TransitPtr() { UnrecordedRefCountPolicy::subRef(_pObj); }

    TransitPtr& operator=(const TransitPtr& other)
    {
        if(this != &other)
        {
            // The old reference is released last: that may destroy a container and run its link
            // clean-up, and by then both pointers already have their final values.
            ObjT* old   = _pObj;
            _pObj       = other._pObj;
            other._pObj = nullptr;
            UnrecordedRefCountPolicy::subRef(old);
        }
        return *this;
    }

    template <class OtherObjT> TransitPtr& operator=(const TransitPtr<OtherObjT>& other)
    {
        ObjT* old = _pObj;
        _pObj     = other.release();
        UnrecordedRefCountPolicy::subRef(old);
        return *this;
    }

    TransitPtr& operator=(std::nullptr_t)
    {
        ObjT* old = _pObj;
        _pObj     = nullptr;
        UnrecordedRefCountPolicy::subRef(old);
        return *this;
    }

    ObjT*    get() const { return _pObj; }
    ObjT*    operator->() const { return _pObj; }
    ObjT&    operator*() const { return *_pObj; }
    explicit operator bool() const { return _pObj != nullptr; }

    // Gives up the pointer together with its reference (the caller owns it now).
    ObjT* release() const
    {
        // No count changes here. A caller that drops the result without a matching subRef keeps
        // the container alive for good.
        ObjT* p = _pObj;
        _pObj   = nullptr;
        return p;
    }

  private:
    // Mutable so that const sources, temporaries among them, can be emptied when they hand their
    // reference on.
    mutable ObjT* _pObj;
};

template <class ObjT> bool operator==(const TransitPtr<ObjT>& lhs, const ObjT* rhs)
{
    return lhs.get() == rhs;
}
template <class ObjT> bool operator!=(const TransitPtr<ObjT>& lhs, const ObjT* rhs)
{
    return lhs.get() != rhs;
}
template <class ObjT> bool operator==(const ObjT* lhs, const TransitPtr<ObjT>& rhs)
{
    return lhs == rhs.get();
}
template <class ObjT> bool operator!=(const ObjT* lhs, const TransitPtr<ObjT>& rhs)
{
    return lhs != rhs.get();
}

// Keeps one count of kind PolicyT on the stored container for as long as it is stored. Reads go
// through PolicyT::validate, which matters for weak holders: they can store an address whose
// container is already destroyed.
template <class ObjT, class PolicyT> class RefCountPtr
{
  public:
    typedef ObjT    Object;
    typedef PolicyT Policy;

    RefCountPtr() : _pObj(nullptr) {}
    RefCountPtr(std::nullptr_t) : _pObj(nullptr) {}
    // A fresh container has count 0, so the first counting holder brings it to 1, and dropping
    // that holder destroys it.
    RefCountPtr(ObjT* p) : _pObj(p) { PolicyT::addRef(_pObj); }
    RefCountPtr(const RefCountPtr& other) : _pObj(other._pObj) { PolicyT::addRef(_pObj); }
    // The count moves with the pointer; the emptied source then has nothing to release in its
    // destructor.
    RefCountPtr(RefCountPtr&& other) noexcept : _pObj(other._pObj) { other._pObj = nullptr; }

    template <class OtherObjT, class OtherPolicyT>
    RefCountPtr(const RefCountPtr<OtherObjT, OtherPolicyT>& other) : _pObj(other.get())
    {
        PolicyT::addRef(_pObj);
    }

    // Takes over the transit pointer's reference.
    template <class OtherObjT> RefCountPtr(const TransitPtr<OtherObjT>& other) : _pObj(nullptr)
    {
        // The holder counts before the transit reference is dropped: 1, 2, 1 for a strong policy.
        // The other order would reach 0 and destroy the container. For a weak holder the transit
        // reference may be the last one; the container is then destroyed, the weak count keeps its
        // memory, and get() reads null.
        ObjT* p = other.release();
        _pObj   = p;
        PolicyT::addRef(_pObj);
        UnrecordedRefCountPolicy::subRef(p);
    }

    ~RefCountPtr() { PolicyT::subRef(_pObj); }

    RefCountPtr& operator=(ObjT* p)
    {
        set(p);
        return *this;
    }
    RefCountPtr& operator=(std::nullptr_t)
    {
        set(nullptr);
        return *this;
    }
    RefCountPtr& operator=(const RefCountPtr& other)
    {
        set(other._pObj);
        return *this;
    }
    RefCountPtr& operator=(RefCountPtr&& other) noexcept
    {
        // Without this test a self-move would null the pointer and release its own reference.
        if(this != &other)
        {
            ObjT* old   = _pObj;
            _pObj       = other._pObj;
            other._pObj = nullptr;
            PolicyT::subRef(old);
        }
        return *this;
    }
    template <class OtherObjT, class OtherPolicyT>
    RefCountPtr& operator=(const RefCountPtr<OtherObjT, OtherPolicyT>& other)
    {
        set(other.get());
        return *this;
    }
    template <class OtherObjT> RefCountPtr& operator=(const TransitPtr<OtherObjT>& other)
    {
        // Adds first and releases last, which also holds when the transit pointer and this holder
        // share a container: count 2 goes to 3, 2 and then 1.
        ObjT* p   = other.release();
        ObjT* old = _pObj;
        _pObj     = p;
        PolicyT::addRef(_pObj);
        UnrecordedRefCountPolicy::subRef(p);
        PolicyT::subRef(old);
        return *this;
    }

    // Null for an empty holder, and for a weak holder whose container is gone.
    ObjT* get() const { return PolicyT::validate(_pObj); }
          // Implicit conversion lets a holder be passed and compared as a plain pointer. The
          // result carries no reference, so it is valid only while something else keeps the
          // container.
          operator ObjT*() const { return get(); }
    ObjT* operator->() const { return get(); }
    ObjT& operator*() const { return *get(); }

    // The stored address, also for a weak holder of a destroyed container.
    ObjT* getRaw() const { return _pObj; }

    void setNull() { set(nullptr); }

  private:
    void set(ObjT* p)
    {
        // Storing the same address again leaves the counts alone, which also covers
        // self-assignment.
        if(p == _pObj)
            return;
        ObjT* old = _pObj;
        // The new container is counted before the old one is released, because destroying the old
        // one may drop the last other reference to the new one.
        PolicyT::addRef(p);
        _pObj = p;
        PolicyT::subRef(old);
    }

    ObjT* _pObj;
};

template <class ObjT, class PolicyT> std::size_t hash_value(const RefCountPtr<ObjT, PolicyT>& p)
{
    // Hashes the stored address and not get(), so the hash of a weak holder stays the same when
    // its container is destroyed.
    return std::hash<const void*>()(static_cast<const void*>(p.getRaw()));
}

template <class TargetT, class SourceT, class PolicyT>
RefCountPtr<TargetT, PolicyT> dynamic_pointer_cast(const RefCountPtr<SourceT, PolicyT>& source)
{
    // The source keeps its own count and the result adds another. A failed cast, an empty source
    // or a dead weak one gives an empty holder.
    return RefCountPtr<TargetT, PolicyT>(dynamic_cast<TargetT*>(source.get()));
}

template <class TargetT, class SourceT, class PolicyT>
RefCountPtr<TargetT, PolicyT> static_pointer_cast(const RefCountPtr<SourceT, PolicyT>& source)
{
    return RefCountPtr<TargetT, PolicyT>(static_cast<TargetT*>(source.get()));
}

// Hands the reference over when the cast succeeds; a failed cast releases it.
template <class TargetT, class SourceT> TransitPtr<TargetT> dynamic_pointer_cast(const TransitPtr<SourceT>& source)
{
    TargetT* target = dynamic_cast<TargetT*>(source.get());
    if(target == nullptr)
    {
        // Takes the reference out of the source and releases it at the end of this block; for an
        // empty source it does nothing.
        TransitPtr<SourceT> drop(source);
        return TransitPtr<TargetT>();
    }
    TransitPtr<TargetT> result(target); // adds one
    UnrecordedRefCountPolicy::subRef(source.release());
    return result;
}

template <class TargetT, class SourceT> TransitPtr<TargetT> static_pointer_cast(const TransitPtr<SourceT>& source)
{
    // The static cast is unchecked, so the target is null only when the source is empty, and then
    // there is no reference to release.
    TargetT* target = static_cast<TargetT*>(source.get());
    if(target == nullptr)
        return TransitPtr<TargetT>();
    // The result adds its reference before the source's is dropped, so a count of 1 goes to 2 and
    // back to 1. Calling release() also empties the source, whose destructor then subtracts
    // nothing.
    TransitPtr<TargetT> result(target);
    UnrecordedRefCountPolicy::subRef(source.release());
    return result;
}

} // namespace OSG

namespace std
{
// Lets holders serve as keys of the unordered standard containers.
template <class ObjT, class PolicyT> struct hash<OSG::RefCountPtr<ObjT, PolicyT>>
{
    std::size_t operator()(const OSG::RefCountPtr<ObjT, PolicyT>& p) const { return OSG::hash_value(p); }
};
} // namespace std
