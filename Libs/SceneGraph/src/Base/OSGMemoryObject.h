// A reference-counted object that is not a field container (actions, for example):
// deleted when its last reference goes. Held by RefCountPtr<T, MemObjRefCountPolicy>.
#pragma once

#include "OSGBaseTypes.h"

namespace OSG
{

class OSG_BASE_DLLMAPPING MemoryObject
{
  public:
    void  addRef();
    void  subRef();
    Int32 getRefCount() const { return _refCount; }

  protected:
    MemoryObject();
    MemoryObject(const MemoryObject& source);
    virtual ~MemoryObject();

  private:
    MemoryObject& operator=(const MemoryObject&) = delete;

    Int32 _refCount;
};

struct MemObjRefCountPolicy
{
    template <class T> static void addRef(T* p)
    {
        if(p != nullptr)
            p->addRef();
    }
    template <class T> static void subRef(T* p)
    {
        if(p != nullptr)
            p->subRef();
    }
    template <class T> static T* validate(T* p) { return p; }
};

} // namespace OSG
