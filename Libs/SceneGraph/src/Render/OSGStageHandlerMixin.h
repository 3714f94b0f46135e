// Mix-in of stages for working on the render action's partitions (push, pop, group,
// recurse into the stage's children). The partition operations belong to the
// renderer; this layer of the stage class chain carries them.
#pragma once

#include "OSGBaseTypes.h"

namespace OSG
{

template <class ParentT> class StageHandlerMixin : public ParentT
{
  public:
    typedef ParentT Inherited;

  protected:
    StageHandlerMixin() = default;
    StageHandlerMixin(const StageHandlerMixin& source) : ParentT(source) {}
    ~StageHandlerMixin() override = default;
};

} // namespace OSG
