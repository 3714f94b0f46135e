// A light: it lights the subtree below its node (only that), placed by the world
// transform of its beacon. Colours, attenuation and the switch are common to all
// lights; the fixed-function set-up is the renderer's.
#pragma once

#include "OSGLightBase.h"
#include "OSGLightEngine.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING Light : public LightBase
{
  public:
    typedef LightBase Inherited;

    // The light engine's hooks for this light; Continue without an enabled engine.
    virtual ActionBase::ResultE lightEngineEnter(RenderAction* pAction);
    virtual ActionBase::ResultE lightEngineLeave(RenderAction* pAction);

    // The beacon's world matrix (identity without a beacon).
    Matrix getBeaconToWorld() const;

  protected:
    friend class FieldContainer;
    friend class LightBase;

    Light();
    Light(const Light& source);
    ~Light() override;
};

} // namespace OSG
