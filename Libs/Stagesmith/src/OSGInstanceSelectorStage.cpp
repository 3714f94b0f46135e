/*
 * Draws a subtree into a partition of its own, where one shared program takes the place of the
 * objects' own programs. renderEnter hands over to setupPartition, which pushes the partition,
 * equips it with target, window, viewport, camera and background, adds the program as an override
 * and traverses the children before popping it again. The program chunk is loaded at the first
 * render and then kept by the stage across frames.
 */
#include "OSGInstanceSelectorStage.h"

#include "OSGCamera.h"
#include "OSGFrameBufferObject.h"
#include "OSGLog.h"
#include "OSGRenderAction.h"
#include "OSGStagePartitionSetup.h"
#include "OSGStagesmithMedia.h"
#include "OSGViewarea.h"
#include "OSGWindow.h"

namespace OSG
{

InstanceSelectorStage::InstanceSelectorStage() = default;

// A copy reads the program files for itself at its first render.
InstanceSelectorStage::InstanceSelectorStage(const InstanceSelectorStage& source) : Inherited(source) {}

InstanceSelectorStage::~InstanceSelectorStage() = default;

std::string InstanceSelectorStage::getShaderFolder()
{
    return stagesmithShaderFolder();
}

Action::ResultE InstanceSelectorStage::renderEnter(Action* action)
{
    RenderAction* ra = dynamic_cast<RenderAction*>(action);
    if(ra == nullptr)
        return Action::Continue;

    ra->disableDefaultPartition();
    setupPartition(ra);
    // The children were already traversed inside setupPartition; Continue would have the action
    // visit them a second time.
    return Action::Skip;
}

Action::ResultE InstanceSelectorStage::renderLeave(Action*)
{
    return Action::Skip;
}

void InstanceSelectorStage::setupPartition(RenderAction* action)
{
    Camera*            camera   = action->getCamera();
    Viewarea*          viewarea = action->getViewarea();
    Window*            window   = action->getWindow();
    // Asked for before the push, because afterwards the active partition is the stage's own and no
    // longer the surrounding one.
    FrameBufferObject* target   = stageRenderTarget(this, action->getActivePartition());

    if(camera == nullptr)
        SWARNING << "InstanceSelectorStage::renderEnter: No camera!" << std::endl;

    // CopyNothing passes on no settings from the surrounding partition, so each one needed is set
    // below.
    pushPartition(action, RenderPartition::CopyNothing, RenderPartition::StateSorting);
    RenderPartition* partition = action->getActivePartition();
    partition->setRenderTarget(target);
    partition->setWindow(window);

    if(!setPartitionViewport(partition, viewarea, window, target))
        SWARNING << "InstanceSelectorStage::renderEnter: No view area." << std::endl;

    setupPartitionCamera(partition, camera, CopyTile);
    partition->setBackground(action->getBackground());

    SimpleSHLChunkRecPtr program = getInstanceShaderChunk();
    // The override is keyed by class id, so it displaces the chunk of that class in each material
    // drawn here.
    partition->addOverride(program->getClassId(), program);
    partition->clearForegrounds();

    // Has to run between push and pop, so that the children land in this partition.
    recurseFromThis(action);
    action->useNodeList(false);
    popPartition(action);
}

SimpleSHLChunkRecPtr InstanceSelectorStage::getInstanceShaderChunk()
{
    if(_instanceShader == nullptr)
    {
        _instanceShader          = SimpleSHLChunk::createLocal(FCLocal::All);
        const std::string folder = getShaderFolder();
        // A file that cannot be read is logged by the chunk; its part stays empty.
        _instanceShader->readVertexProgram((folder + "InstanceSelector.vs.glsl").c_str());
        _instanceShader->readFragmentProgram((folder + "InstanceSelector.fs.glsl").c_str());
    }
    return _instanceShader;
}

} // namespace OSG
