// A stage that renders its subtree into its own region of its target with its own
// camera, background and foregrounds. Region borders at most 1 are fractions of the
// target, above 1 pixels.
#pragma once

#include "OSGAction.h"
#include "OSGSimpleStageBase.h"

namespace OSG
{

class Camera;
class Background;
class FrameBufferObject;
class RenderPartition;
class Window;

class OSG_SYSTEM_DLLMAPPING SimpleStage : public SimpleStageBase
{
  public:
    typedef SimpleStageBase Inherited;

    void setSize(Real32 left, Real32 bottom, Real32 right, Real32 top);

    // Rendering (OSGSimpleStageRender.cpp). setupPartition makes `partition` draw into
    // the whole of `target` (the window without one) with the camera's matrices for that
    // size and `background`; the stage itself draws its subtree into its own region.
    static void setupPartition(RenderPartition* partition, Window* window, FrameBufferObject* target, Camera* camera,
                               Background* background);
    Action::ResultE renderEnter(Action* action);
    Action::ResultE renderLeave(Action* action);

  protected:
    friend class FieldContainer;
    friend class SimpleStageBase;

    SimpleStage();
    SimpleStage(const SimpleStage& source);
    ~SimpleStage() override;
};

} // namespace OSG
