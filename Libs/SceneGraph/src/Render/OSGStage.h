// A node core that renders its subtree into partitions of its own, into a frame-buffer
// object (renderTarget) or, without one, into the window or with inheritedTarget into
// the enclosing partition's target. Actions other than rendering see a plain group.
// The render callbacks are the renderer's.
#pragma once

#include "OSGStageBase.h"

namespace OSG
{

class RenderActionBase;

class OSG_SYSTEM_DLLMAPPING Stage : public StageBase
{
  public:
    typedef StageBase Inherited;

    // Calls the destroyed functors (with the stage's data slot) before the stage's
    // links are released.
    void resolveLinks() override;

    // The passes the stage draws in one frame of `action` (a pass: its subtree or a quad drawn
    // over its target once), charged to the action's frame budget before the stage is entered;
    // a stage that does not fit is traversed as a plain group in that frame. One by default.
    virtual UInt32 getFramePasses(const RenderActionBase* action) const;

  protected:
    friend class FieldContainer;
    friend class StageBase;

    Stage();
    Stage(const Stage& source);
    ~Stage() override;
};

} // namespace OSG
