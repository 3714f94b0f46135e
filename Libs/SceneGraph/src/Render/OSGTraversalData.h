// Data a render action keeps for a stage in one of its data slots (one per viewport
// and render action).
#pragma once

#include "OSGTraversalDataBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING TraversalData : public TraversalDataBase
{
  public:
    typedef TraversalDataBase Inherited;

  protected:
    friend class FieldContainer;
    friend class TraversalDataBase;

    TraversalData();
    TraversalData(const TraversalData& source);
    ~TraversalData() override;
};

} // namespace OSG
