// The type of a field: its name ("SFUInt32", "MFUnrecNodePtr"), the type of its
// content, single or multi, and whether it holds values or container pointers.
#pragma once

#include "OSGDataType.h"
#include "OSGFieldContainerFwd.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING FieldType : public DataType
{
  public:
    enum Cardinality
    {
        SingleField = 0,
        MultiField  = 1
    };

    enum Class
    {
        ValueField     = 0,
        PtrField       = 1,
        ChildPtrField  = 2,
        ParentPtrField = 3
    };

    FieldType(const Char8* szName, const Char8* szParentName, const DataType& contentType, Cardinality cardinality,
              Class fieldClass = ValueField, UInt32 uiNameSpace = 0);
    ~FieldType() override;

    const DataType& getContentType() const { return _contentType; }
    Cardinality     getCardinality() const { return _cardinality; }
    Class           getClass() const { return _class; }
    bool            isPtrField() const { return _class != ValueField; }

  private:
    const DataType& _contentType;
    Cardinality     _cardinality;
    Class           _class;
};

} // namespace OSG
