// The type "<X>Ptr" of a pointer to a container type X; its parent is the parent's
// pointer type ("GroupPtr" under "NodeCorePtr").
#pragma once

#include "OSGDataType.h"
#include "OSGFieldContainerFwd.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING PointerType : public DataType
{
  public:
    PointerType(const Char8* szName, const Char8* szParentName, const DataType& contentType, UInt32 uiNameSpace = 0);
    ~PointerType() override;

    const DataType& getContentType() const { return _contentType; }

  private:
    const DataType& _contentType;
};

} // namespace OSG
