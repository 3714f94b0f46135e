// A type that describes data: value types, pointer types, field types and containers.
#pragma once

#include "OSGTypeBase.h"

namespace OSG
{

class OSG_BASE_DLLMAPPING DataType : public TypeBase
{
  public:
    DataType(const Char8* szName, const Char8* szParentName, UInt32 uiNameSpace = 0);
    ~DataType() override;
};

} // namespace OSG
