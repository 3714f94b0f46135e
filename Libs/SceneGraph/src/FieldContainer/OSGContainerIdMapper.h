// Maps container ids found in serialised data to live containers, e.g. the ids of a
// binary scene file to the containers created while reading it.
#pragma once

#include "OSGFieldContainerFwd.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ContainerIdMapper
{
  public:
    virtual ~ContainerIdMapper();
    virtual UInt32 map(UInt32 uiId) const = 0;
};

} // namespace OSG
