// A container type with field descriptions: its own (from its description inserter)
// after those of its parent types, numbered from 1 in one id space per type chain.
#pragma once

#include "OSGDataType.h"
#include "OSGFieldContainerFwd.h"

#include <map>
#include <string>
#include <vector>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ReflexiveContainerType : public DataType
{
  public:
    typedef void (*InitalInsertDescFunc)(ReflexiveContainerType&);

    ReflexiveContainerType(const Char8* szName, const Char8* szParentName, const Char8* szGroupName, UInt32 uiNameSpace,
                           InitalInsertDescFunc descInsertFunc, bool bDescsAddable, BitVector bvUnmarkedOnCreate);
    ~ReflexiveContainerType() override;

    const std::string& getGroupName() const { return _szGroupName; }
    UInt16             getGroupId() const { return _uiGroupId; }

    // Number of field ids of the whole chain (ids run from 1 to this number).
    UInt32                      getNumFieldDescs() const;
    FieldDescriptionBase*       getFieldDesc(UInt32 uiFieldId);
    const FieldDescriptionBase* getFieldDesc(UInt32 uiFieldId) const;
    FieldDescriptionBase*       getFieldDesc(const Char8* szFieldName);
    const FieldDescriptionBase* getFieldDesc(const Char8* szFieldName) const;

    // Called by the description inserter; the type owns the description afterwards.
    void addInitialDesc(FieldDescriptionBase* pDesc);

    bool      getDescsAddable() const { return _bDescsAddable; }
    BitVector getUnmarkedOnCreate() const { return _bvUnmarkedOnCreate; }

  protected:
    // Takes the parent's descriptions and runs the inserter; false on id conflicts.
    bool initFields(const ReflexiveContainerType* pParent);
    void setGroupId(UInt16 id) { _uiGroupId = id; }

  private:
    std::string                                  _szGroupName;
    UInt16                                       _uiGroupId;
    InitalInsertDescFunc                         _fInitialInsertDesc;
    bool                                         _bDescsAddable;
    BitVector                                    _bvUnmarkedOnCreate;
    bool                                         _bFieldsInitialized;
    std::vector<FieldDescriptionBase*>           _vDescVec;  // index = id - 1; parents' first
    std::vector<FieldDescriptionBase*>           _vOwnDescs; // owned
    std::map<std::string, FieldDescriptionBase*> _mDescMap;
};

typedef ReflexiveContainerType TypeObject;

} // namespace OSG
