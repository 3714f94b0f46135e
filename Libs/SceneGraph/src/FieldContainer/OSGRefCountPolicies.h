// How a pointer holder or pointer field counts the container it points to:
// NoRefCountPolicy (Unrefd) counts nothing, RecordedRefCountPolicy (Rec) and
// UnrecordedRefCountPolicy (Unrec) hold a reference (the same in one aspect),
// WeakRefCountPolicy (Weak) keeps only the memory: it reads null once the container
// has no reference left.
#pragma once

#include "OSGFieldContainerFwd.h"

namespace OSG
{

struct NoRefCountPolicy
{
    static constexpr RefPolicyKind Kind = RefPolicyUnrefd;
    static const Char8*            getName() { return "Unrefd"; }

    template <class T> static void addRef(T*) {}
    template <class T> static void subRef(T*) {}
    template <class T> static T*   validate(T* p) { return p; }
};

struct RecordedRefCountPolicy
{
    static constexpr RefPolicyKind Kind = RefPolicyRec;
    static const Char8*            getName() { return "Rec"; }

    template <class T> static void addRef(T* p)
    {
        if(p != nullptr)
            p->addReferenceRecorded();
    }
    template <class T> static void subRef(T* p)
    {
        if(p != nullptr)
            p->subReferenceRecorded();
    }
    template <class T> static T* validate(T* p) { return p; }
};

struct UnrecordedRefCountPolicy
{
    static constexpr RefPolicyKind Kind = RefPolicyUnrec;
    static const Char8*            getName() { return "Unrec"; }

    template <class T> static void addRef(T* p)
    {
        if(p != nullptr)
            p->addReferenceUnrecorded();
    }
    template <class T> static void subRef(T* p)
    {
        if(p != nullptr)
            p->subReferenceUnrecorded();
    }
    template <class T> static T* validate(T* p) { return p; }
};

struct WeakRefCountPolicy
{
    static constexpr RefPolicyKind Kind = RefPolicyWeak;
    static const Char8*            getName() { return "Weak"; }

    template <class T> static void addRef(T* p)
    {
        if(p != nullptr)
            p->addWeakReference();
    }
    template <class T> static void subRef(T* p)
    {
        if(p != nullptr)
            p->subWeakReference();
    }
    // Alive while the container still has a (non-weak) reference.
    template <class T> static T* validate(T* p) { return (p != nullptr && p->getRefCount() > 0) ? p : nullptr; }
};

} // namespace OSG
