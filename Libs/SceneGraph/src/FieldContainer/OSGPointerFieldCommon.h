// Shared parts of the container pointer fields: how a field holds its targets
// (reference policy) and, for child fields, how it links them to their parent.
#pragma once

#include "OSGFieldHandle.h"
#include "OSGFieldTraits.h"
#include "OSGRefCountPolicies.h"

namespace OSG
{

// The container a binary container id stands for (through the factory's id mapper
// while a file is read); null for 0 and unknown ids.
OSG_SYSTEM_DLLMAPPING FieldContainer* resolveContainerId(UInt32 uiContainerId);

// Plain pointer fields: no parent link.
struct NoParentLink
{
    template <class ObjT> void link(ObjT*) const {}
    template <class ObjT> void unlink(ObjT*) const {}
};

// Child pointer fields: a target added to the field gets the enclosing container as
// parent (in its parent field), and loses it when removed.
struct ChildParentLink
{
    ChildParentLink(FieldContainer* pEnclosing, UInt16 childFieldId, UInt16 parentFieldId)
        : _pEnclosingObj(pEnclosing), _uiChildFieldId(childFieldId), _uiParentFieldId(parentFieldId)
    {}

    template <class ObjT> void link(ObjT* p) const
    {
        if(p != nullptr)
            p->linkParent(_pEnclosingObj, _uiChildFieldId, _uiParentFieldId);
    }
    template <class ObjT> void unlink(ObjT* p) const
    {
        if(p != nullptr)
            p->unlinkParent(_pEnclosingObj, _uiParentFieldId);
    }

    FieldContainer* getEnclosingObject() const { return _pEnclosingObj; }
    UInt16          getChildFieldId() const { return _uiChildFieldId; }
    UInt16          getParentFieldId() const { return _uiParentFieldId; }

    FieldContainer* _pEnclosingObj;
    UInt16          _uiChildFieldId;
    UInt16          _uiParentFieldId;
};

template <class ObjT> UInt32 containerIdOf(ObjT* p)
{
    return p != nullptr ? p->getId() : 0;
}

// How the single and multi pointer fields take a target in and let it go: a reference
// by the policy and, for child fields, the parent link (taken after the reference,
// dropped before it).
template <class ObjT, class RefCountPolicyT, class LinkT> class PointerFieldTargets
{
  public:
    typedef ObjT            ObjectType;
    typedef ObjT*           StoredType;
    typedef RefCountPolicyT RefCountPolicy;

  protected:
    explicit PointerFieldTargets(LinkT link) : _link(link) {}

    void acquire(ObjT* p)
    {
        RefCountPolicyT::addRef(p);
        _link.link(p);
    }
    void release(ObjT* p)
    {
        _link.unlink(p);
        RefCountPolicyT::subRef(p);
    }

    // The target a binary container id stands for; null for 0, unknown ids and
    // containers of another type.
    static ObjT* readTarget(BinaryDataHandler& mem)
    {
        UInt32 id = 0;
        mem.getValue(id);
        return dynamic_cast<ObjT*>(resolveContainerId(id));
    }

    LinkT _link;
};

} // namespace OSG
