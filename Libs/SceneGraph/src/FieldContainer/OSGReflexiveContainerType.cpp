/*
 * Keeps the field descriptions of a container type and looks them up by id or name. The
 * constructor only stores the inserter; initFields copies the parent's tables and then appends
 * what the inserter adds through addInitialDesc. Until initFields has run, lookups find nothing.
 */
#include "OSGReflexiveContainerType.h"

#include "OSGFieldDescription.h"
#include "OSGLog.h"

namespace OSG
{

// The group name falls back to the type name, and to an empty string when both are null.
ReflexiveContainerType::ReflexiveContainerType(const Char8* szName, const Char8* szParentName, const Char8* szGroupName,
                                               UInt32 uiNameSpace, InitalInsertDescFunc descInsertFunc,
                                               bool bDescsAddable, BitVector bvUnmarkedOnCreate)
    : DataType(szName, szParentName, uiNameSpace),
      _szGroupName(szGroupName != nullptr ? szGroupName : (szName != nullptr ? szName : "")), _uiGroupId(0),
      _fInitialInsertDesc(descInsertFunc), _bDescsAddable(bDescsAddable), _bvUnmarkedOnCreate(bvUnmarkedOnCreate),
      _bFieldsInitialized(false)
{}

ReflexiveContainerType::~ReflexiveContainerType()
{
    // Only the type's own descriptions are deleted; the inherited entries in the lookup tables
    // belong to the parent types.
    for(FieldDescriptionBase* d : _vOwnDescs)
        delete d;
}

UInt32 ReflexiveContainerType::getNumFieldDescs() const
{
    return static_cast<UInt32>(_vDescVec.size());
}

FieldDescriptionBase* ReflexiveContainerType::getFieldDesc(UInt32 uiFieldId)
{
    // Id 1 is index 0. Id 0 has no entry, and testing it first keeps the subtraction below from
    // wrapping around.
    if(uiFieldId == 0 || uiFieldId > _vDescVec.size())
        return nullptr;
    return _vDescVec[uiFieldId - 1];
}

const FieldDescriptionBase* ReflexiveContainerType::getFieldDesc(UInt32 uiFieldId) const
{
    return const_cast<ReflexiveContainerType*>(this)->getFieldDesc(uiFieldId);
}

FieldDescriptionBase* ReflexiveContainerType::getFieldDesc(const Char8* szFieldName)
{
    if(szFieldName == nullptr)
        return nullptr;
    // The map also holds inherited names, so a parent's field is found through the derived type.
    auto it = _mDescMap.find(szFieldName);
    return it != _mDescMap.end() ? it->second : nullptr;
}

const FieldDescriptionBase* ReflexiveContainerType::getFieldDesc(const Char8* szFieldName) const
{
    return const_cast<ReflexiveContainerType*>(this)->getFieldDesc(szFieldName);
}

void ReflexiveContainerType::addInitialDesc(FieldDescriptionBase* pDesc)
{
    if(pDesc == nullptr)
        return;
    // Only queued here; initFields makes it visible to the lookups.
    _vOwnDescs.push_back(pDesc);
}

bool ReflexiveContainerType::initFields(const ReflexiveContainerType* pParent)
{
    if(_bFieldsInitialized)
        return true;

    _vDescVec.clear();
    _mDescMap.clear();
    if(pParent != nullptr)
    {
        // Copies the pointers, not the descriptions. The parent must be initialised before this
        // type, or its fields are missing here, and it must outlive this type's use of them.
        _vDescVec = pParent->_vDescVec;
        _mDescMap = pParent->_mDescMap;
    }

    std::vector<FieldDescriptionBase*> own;
    // Descriptions added earlier are dropped. The swap leaves an empty list for the inserter, so
    // its fields are not mixed with old ones.
    own.swap(_vOwnDescs);
    for(FieldDescriptionBase* d : own)
        delete d;
    if(_fInitialInsertDesc != nullptr)
        _fInitialInsertDesc(*this);

    bool ok = true;
    for(FieldDescriptionBase* d : _vOwnDescs)
    {
        UInt32 id = d->getFieldId();
        // Ids must continue the chain without gaps: after three inherited fields the first own one
        // must have id 4. The size grows with each pass, so the next must be 5.
        if(id == 0 || id > 64 || id != _vDescVec.size() + 1)
        {
            SWARNING << "ReflexiveContainerType::initFields: field \"" << d->getName() << "\" of " << getName()
                     << " has id " << id << ", expected " << (_vDescVec.size() + 1) << "." << std::endl;
            ok = false;
        }
        if(_mDescMap.count(d->getName()) != 0)
        {
            SWARNING << "ReflexiveContainerType::initFields: " << getName() << " has two fields named \""
                     << d->getName() << "\"." << std::endl;
            ok = false;
        }
        // A conflict only makes the result false; the description is still entered. Lookup by id
        // goes by this position, and a repeated name finds the later description.
        _vDescVec.push_back(d);
        _mDescMap[d->getName()] = d;
    }
    _bFieldsInitialized = true;
    return ok;
}

} // namespace OSG
