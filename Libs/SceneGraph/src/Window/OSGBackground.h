// How a viewport or partition is cleared before its scene is drawn. Clearing is the
// renderer's (clear does nothing here).
#pragma once

#include "OSGBackgroundBase.h"

namespace OSG
{

class DrawEnv;

class OSG_SYSTEM_DLLMAPPING Background : public BackgroundBase
{
  public:
    typedef BackgroundBase Inherited;

    virtual void clear(DrawEnv* pEnv);

  protected:
    friend class FieldContainer;
    friend class BackgroundBase;

    Background();
    Background(const Background& source);
    ~Background() override;
};

} // namespace OSG
