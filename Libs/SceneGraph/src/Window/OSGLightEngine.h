// Extra work a light does around the partitions it lights, such as rendering a shadow
// map. The hooks are the renderer's; they do nothing here.
#pragma once

#include "OSGActionBase.h"
#include "OSGLightEngineBase.h"

namespace OSG
{

class Light;
class RenderAction;

class OSG_SYSTEM_DLLMAPPING LightEngine : public LightEngineBase
{
  public:
    typedef LightEngineBase Inherited;

    // Called when the traversal enters and leaves the light's node.
    virtual ActionBase::ResultE runOnEnter(Light* pLight, RenderAction* pAction);
    virtual ActionBase::ResultE runOnLeave(Light* pLight, RenderAction* pAction);

  protected:
    friend class FieldContainer;
    friend class LightEngineBase;

    LightEngine();
    LightEngine(const LightEngine& source);
    ~LightEngine() override;
};

} // namespace OSG
