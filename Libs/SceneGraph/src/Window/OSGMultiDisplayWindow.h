// A cluster window spreading its image over the displays of its servers; in this build
// it keeps its settings and draws locally (see ClusterWindow).
#pragma once

#include "OSGMultiDisplayWindowBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING MultiDisplayWindow : public MultiDisplayWindowBase
{
  public:
    typedef MultiDisplayWindowBase Inherited;

  protected:
    friend class FieldContainer;
    friend class MultiDisplayWindowBase;

    MultiDisplayWindow();
    MultiDisplayWindow(const MultiDisplayWindow& source);
    ~MultiDisplayWindow() override;
};

} // namespace OSG
