// A stage that renders its subtree once, in a forward partition of its own, with every
// object's program replaced by the instance-selector program (the files
// "InstanceSelector.vs.glsl" and "InstanceSelector.fs.glsl" of the library's shader
// folder). It carries the splatting stage's parameter fields, which it does not read.
#pragma once

#include "OSGAction.h"
#include "OSGInstanceSelectorStageBase.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGStagesmithDef.h"

namespace OSG
{

class RenderAction;

class OSG_STAGESMITH_DLLMAPPING InstanceSelectorStage : public InstanceSelectorStageBase
{
  public:
    typedef InstanceSelectorStageBase Inherited;

    // The folder the two program files are read from (the library's "Media/shader/").
    static std::string getShaderFolder();

    // Draws the children into the stage's partition and returns Skip; a non-render
    // action gets Continue and is left alone.
    Action::ResultE renderEnter(Action* action);
    Action::ResultE renderLeave(Action* action);

  protected:
    friend class FieldContainer;
    friend class InstanceSelectorStageBase;

    InstanceSelectorStage();
    InstanceSelectorStage(const InstanceSelectorStage& source);
    ~InstanceSelectorStage() override;

    void setupPartition(RenderAction* action);

    // The instance-selector program. It is read from its files once and kept by the
    // stage, so the partitions that use it as an override (drawn after the traversal)
    // never outlive it and no frame reads the files again.
    SimpleSHLChunkRecPtr getInstanceShaderChunk();

  private:
    SimpleSHLChunkRecPtr _instanceShader;
};

} // namespace OSG
