// The action that draws a viewport: it traverses the scene, letting each core's enter
// and leave functors drop drawables, lights, matrices and overrides into the active
// partition (stages push partitions of their own), then executes the partitions:
//   - partitions pushed while another is active run before it, in push order (what a
//     stage renders into a texture is ready before the partition that uses it);
//   - partitions pushed inside a partition group run together in push order, as one
//     block in the place of the group;
//   - the default partition (the viewport's: window, rectangle, camera, background)
//     runs last; it is skipped when disabled, and when it has nothing to draw while
//     another partition draws into the window it only clears, first, so that picture
//     lies over the viewport's background.
// Then the viewport's foregrounds are drawn (unless switched off, see RenderActionBase).
#pragma once

#include "OSGRenderActionBase.h"
#include "OSGRenderPartition.h"
#include "OSGStatCollector.h"

#include <memory>
#include <vector>

namespace OSG
{

class Material;
class Light;

class OSG_SYSTEM_DLLMAPPING RenderAction : public RenderActionBase
{
  public:
    // A new action with no reference; the first RenderActionRefPtr owns it.
    static RenderAction* create();

    static void registerEnterDefault(const FieldContainerType& type, const Action::Functor& func);
    static void registerLeaveDefault(const FieldContainerType& type, const Action::Functor& func);

    // ---- statistics elements the action fills
    static StatElemDesc<StatTimeElem> statDrawTime;
    static StatElemDesc<StatIntElem>  statNStates;
    static StatElemDesc<StatIntElem>  statNChunks;
    static StatElemDesc<StatIntElem>  statNShaders;
    static StatElemDesc<StatIntElem>  statNShaderParams;
    static StatElemDesc<StatIntElem>  statNPartitions;

    // ---- partitions
    RenderPartition* getActivePartition() const;
    // The new partition becomes the active one until popPartition; it takes over what
    // `copyOnPush` names from the partition active before.
    // `mode` is a RenderPartition::Mode (1 state sorting, 3 simple callback).
    void pushPartition(UInt32 copyOnPush = RenderPartition::CopyNothing, UInt32 mode = RenderPartition::StateSorting);
    void popPartition();
    void beginPartitionGroup();
    void endPartitionGroup();
    // The viewport's own partition is not drawn this frame.
    void disableDefaultPartition();
    bool isDefaultPartitionDisabled() const { return _defaultDisabled; }
    // Partitions of the last (or current) frame, the default one included.
    UInt32 getNumPartitions() const { return static_cast<UInt32>(_execNodes.size()) - _groupCount; }

    // ---- forwarded to the active partition
    void          pushMatrix(const Matrix& m);
    void          popMatrix();
    const Matrix& topMatrix() const;
    void          pushState();
    void          popState();
    void          addOverride(UInt32 id, StateChunk* chunk);

    // ---- materials: the outermost material group's material replaces every material
    // below it (null: the geometry's own).
    Material* getMaterial() const { return _materialStack.empty() ? nullptr : _materialStack.back(); }
    void      pushMaterial(Material* material);
    void      popMaterial();

    // ---- lights of the traversal (the light's subtree is lit by it)
    void pushLight(Light* light, const Matrix& beaconToWorld);
    void popLight();

    // Drops the drawable of the node being entered into the active partition: once per
    // pass of its material (an enclosing material group's, else `ownMaterial`, else the
    // default material). False when it lies outside the view (frustum culling).
    // `loadsModelView`: see RenderPartition::dropObject.
    bool dropDrawable(const RenderPartition::DrawFunctor& func, Material* ownMaterial, bool loadsModelView = false);

    // ---- statistics of the frame
    StatCollector* getStatistics() const { return getStatCollector(); }

  protected:
    RenderAction();
    ~RenderAction() override;

    const Functor* getEnterFunctor(const FieldContainerType& type) const override;
    const Functor* getLeaveFunctor(const FieldContainerType& type) const override;

    ResultE start() override;
    ResultE stop(ResultE res) override;
    bool    guardsStages() const override { return true; }
    // Charges the stage's passes to the frame budget. A stage met while the render property
    // is set (an enclosing stage's pass for the geometry's values) is drawn as a plain group.
    bool admitStage(NodeCore* stage) override;

  public:
    const char* getActionName() const override { return "RenderAction"; }

  protected:
  private:
    struct ExecNode
    {
        RenderPartition*   partition; // null for a partition group
        std::vector<Int32> children;  // run before the partition
    };
    struct GroupInfo
    {
        Int32 node;
        Int32 owner;
    };
    struct StageInPass
    {
        NodeCore*             stage;
        const FieldContainer* enclosing; // the core whose partition was active
    };

    static FunctorStore& enterFunctors();
    static FunctorStore& leaveFunctors();

    RenderPartition* newPartition(RenderPartition::Mode mode);
    void             setupDefaultPartition(RenderPartition* partition);
    void             addExecNode(Int32 node);
    // Whether a partition below `node` draws into `target` (null: the window).
    bool drawnBelow(Int32 node, const FrameBufferObject* target) const;
    void execute(Int32 node);
    void drawViewportForegrounds();
    // Warns, once per stage, of the stages that a frame drew only as plain groups in
    // enclosing stages' passes, never as stages.
    void reportStagesOnlyInPasses();

    std::vector<std::unique_ptr<RenderPartition>> _partitions;
    UInt32                                        _partitionsUsed;
    std::vector<ExecNode>                         _execNodes;
    std::vector<Int32>                            _activeStack;
    std::vector<GroupInfo>                        _groupStack;
    UInt32                                        _groupCount;
    bool                                          _defaultDisabled;
    std::vector<Material*>                        _materialStack;
    std::vector<StageInPass>                      _stagesInPasses;
    std::vector<NodeCore*>                        _stagesRun;
};

typedef RefCountPtr<RenderAction, MemObjRefCountPolicy> RenderActionRefPtr;

} // namespace OSG
