/*
 * Counts references from zero, for a copy too, and deletes the object when subRef drops the last
 * one.
 */
#include "OSGMemoryObject.h"

namespace OSG
{

MemoryObject::MemoryObject() : _refCount(0) {}

MemoryObject::MemoryObject(const MemoryObject&) : _refCount(0) {}

MemoryObject::~MemoryObject() = default;

void MemoryObject::addRef()
{
    ++_refCount;
}

void MemoryObject::subRef()
{
    if(--_refCount <= 0)
        delete this;
}

} // namespace OSG
