// Mix-in of stages for deciding when a stage runs again; the updateMode field (and
// requestRun) of Stage hold its setting. The modes are its constants.
#pragma once

#include "OSGBaseTypes.h"

namespace OSG
{

template <class ParentT> class TraversalValidationHandlerMixin : public ParentT
{
  public:
    typedef ParentT Inherited;

    // Values of updateMode.
    enum UpdateMode
    {
        PerTraversal = 0x0001, // every traversal
        PerViewport  = 0x0002, // once per viewport and frame
        PerWindow    = 0x0003, // once per window and frame
        OnRequest    = 0x0004  // when requestRun is set
    };

  protected:
    TraversalValidationHandlerMixin() = default;
    TraversalValidationHandlerMixin(const TraversalValidationHandlerMixin& source) : ParentT(source) {}
    ~TraversalValidationHandlerMixin() override = default;
};

} // namespace OSG
