// Something drawn over a viewport or partition after its scene, in order. Drawing is
// the renderer's (draw does nothing here).
#pragma once

#include "OSGForegroundBase.h"

namespace OSG
{

class DrawEnv;

class OSG_SYSTEM_DLLMAPPING Foreground : public ForegroundBase
{
  public:
    typedef ForegroundBase Inherited;

    virtual void draw(DrawEnv* pEnv);

  protected:
    friend class FieldContainer;
    friend class ForegroundBase;

    Foreground();
    Foreground(const Foreground& source);
    ~Foreground() override;
};

} // namespace OSG
