/*
 * Builds a tree of render partitions while the scene is traversed, then draws that tree. start()
 * makes the default partition node 0 and the first active one; during the traversal pushPartition
 * and beginPartitionGroup hang further nodes below it, and matrices, states, lights and drawables
 * go to whichever partition is on top of the active stack. stop() runs the tree from node 0,
 * children before their parent, and then draws the foregrounds. Nodes refer to each other by index
 * into _execNodes, which lasts until the next start(), while the partition objects themselves are
 * reused from frame to frame.
 */
#include "OSGRenderAction.h"

#include "OSGBackground.h"
#include "OSGBoxVolume.h"
#include "OSGForeground.h"
#include "OSGGLDebug.h"
#include "OSGLog.h"
#include "OSGMaterial.h"
#include "OSGName.h"
#include "OSGSimpleMaterial.h"
#include "OSGStage.h"
#include "OSGState.h"
#include "OSGViewport.h"
#include "OSGWindow.h"

#include <algorithm>
#include <cmath>

namespace OSG
{

StatElemDesc<StatTimeElem> RenderAction::statDrawTime("statDrawTime", "time for the draw pass");
StatElemDesc<StatIntElem>  RenderAction::statNStates("statNStates", "number of state changes");
StatElemDesc<StatIntElem>  RenderAction::statNChunks("statNChunks", "number of chunk changes");
StatElemDesc<StatIntElem>  RenderAction::statNShaders("statNShaders", "number of shader changes");
StatElemDesc<StatIntElem>  RenderAction::statNShaderParams("statNShaderParams", "number of shader parameter changes");
StatElemDesc<StatIntElem>  RenderAction::statNPartitions("statNPartitions", "number of partitions drawn");

Action::FunctorStore& RenderAction::enterFunctors()
{
    // Created at the first call, so functors can be registered from static initialisers of other
    // files whatever order those run in.
    static FunctorStore store;
    return store;
}

Action::FunctorStore& RenderAction::leaveFunctors()
{
    static FunctorStore store;
    return store;
}

// The store is static: a functor registered here applies to every RenderAction, those already
// created included.
void RenderAction::registerEnterDefault(const FieldContainerType& type, const Action::Functor& func)
{
    enterFunctors().regist(type, func);
}

void RenderAction::registerLeaveDefault(const FieldContainerType& type, const Action::Functor& func)
{
    leaveFunctors().regist(type, func);
}

RenderAction* RenderAction::create()
{
    return new RenderAction;
}

RenderAction::RenderAction() : _partitionsUsed(0), _groupCount(0), _defaultDisabled(false) {}

RenderAction::~RenderAction() = default;

const Action::Functor* RenderAction::getEnterFunctor(const FieldContainerType& type) const
{
    return enterFunctors().find(type);
}

const Action::Functor* RenderAction::getLeaveFunctor(const FieldContainerType& type) const
{
    return leaveFunctors().find(type);
}

// ---- partitions

RenderPartition* RenderAction::newPartition(RenderPartition::Mode mode)
{
    // Partitions are pooled: start() sets the used count back to 0 and the objects are handed out
    // again, a new one being made when the pool runs out. The pool holds pointers, so its growth
    // does not move partitions that nodes already refer to. The reset wipes the previous use and
    // sets the mode, since a reused partition may have had another.
    if(_partitionsUsed == _partitions.size())
        _partitions.emplace_back(new RenderPartition(this, mode));
    RenderPartition* partition = _partitions[_partitionsUsed++].get();
    partition->reset(mode);
    return partition;
}

RenderPartition* RenderAction::getActivePartition() const
{
    if(_activeStack.empty())
        return nullptr;
    // Group nodes are never put on the active stack, so the node found here has a partition.
    return _execNodes[_activeStack.back()].partition;
}

void RenderAction::addExecNode(Int32 node)
{
    const Int32 active = _activeStack.empty() ? -1 : _activeStack.back();
    // A group takes in what is pushed while the partition it was begun under is active. Example: a
    // group, node 1, is begun under node 0; a partition pushed then becomes node 2, a child of the
    // group. A partition pushed while 2 is active becomes node 3, a child of 2, because the
    // group's owner 0 is not 2.
    if(!_groupStack.empty() && _groupStack.back().owner == active)
        _execNodes[_groupStack.back().node].children.push_back(node);
    else if(active >= 0)
        _execNodes[active].children.push_back(node);
}

void RenderAction::pushPartition(UInt32 copyOnPush, UInt32 mode)
{
    if(mode != RenderPartition::StateSorting && mode != RenderPartition::TransformSorting &&
       mode != RenderPartition::SimpleCallback)
    {
        SWARNING << "RenderAction::pushPartition: unknown partition mode " << mode << "; sorting by state."
                 << std::endl;
        mode = RenderPartition::StateSorting;
    }
    // Fetched before the new partition goes on the stack, since it is the one to copy from.
    RenderPartition* parent    = getActivePartition();
    RenderPartition* partition = newPartition(static_cast<RenderPartition::Mode>(mode));
    if(parent != nullptr)
        partition->copyFrom(*parent, copyOnPush);
    if(Node* pusher = getActNode())
        partition->setOrigin(pusher->getCore());
    // The index is the size before the append, so it names the new node. addExecNode must come
    // before the push onto the active stack: the other way round the node would become its own
    // child and execute() would recurse without end.
    const Int32 node = static_cast<Int32>(_execNodes.size());
    _execNodes.push_back(ExecNode{partition, {}});
    addExecNode(node);
    _activeStack.push_back(node);
}

void RenderAction::popPartition()
{
    // The bottom entry is the default partition; it stays active until stop(), so that whatever is
    // pushed later has a parent in the tree.
    if(_activeStack.size() <= 1)
    {
        SWARNING << "RenderAction::popPartition: only the default partition is active." << std::endl;
        return;
    }
    _activeStack.pop_back();
}

void RenderAction::beginPartitionGroup()
{
    // A group is a node without a partition. It is hung into the tree before it goes on the group
    // stack, or it would be added to itself. Counting groups lets getNumPartitions subtract them
    // from the number of nodes.
    const Int32 node = static_cast<Int32>(_execNodes.size());
    _execNodes.push_back(ExecNode{nullptr, {}});
    ++_groupCount;
    addExecNode(node);
    _groupStack.push_back(GroupInfo{node, _activeStack.empty() ? -1 : _activeStack.back()});
}

void RenderAction::endPartitionGroup()
{
    if(_groupStack.empty())
    {
        SWARNING << "RenderAction::endPartitionGroup: no group was begun." << std::endl;
        return;
    }
    _groupStack.pop_back();
}

void RenderAction::disableDefaultPartition()
{
    // start() clears this flag, so it has to be set during the traversal of each frame it is meant
    // for. The partitions pushed below the default one still run.
    _defaultDisabled = true;
}

// ---- forwarded to the active partition

void RenderAction::pushMatrix(const Matrix& m)
{
    if(RenderPartition* p = getActivePartition())
        p->pushMatrix(m);
}

void RenderAction::popMatrix()
{
    if(RenderPartition* p = getActivePartition())
        p->popMatrix();
}

const Matrix& RenderAction::topMatrix() const
{
    // Returned by reference when no partition is active, so it has to outlive the call.
    static const Matrix identity;
    RenderPartition*    p = getActivePartition();
    return p != nullptr ? p->topMatrix() : identity;
}

void RenderAction::pushState()
{
    if(RenderPartition* p = getActivePartition())
        p->pushState();
}

void RenderAction::popState()
{
    if(RenderPartition* p = getActivePartition())
        p->popState();
}

void RenderAction::addOverride(UInt32 id, StateChunk* chunk)
{
    if(RenderPartition* p = getActivePartition())
        p->addOverride(id, chunk);
}

void RenderAction::pushMaterial(Material* material)
{
    // The outermost material stays in force below it.
    Material* current = getMaterial();
    // An entry is pushed even when the outer material wins, so each pop matches its push. Pushing
    // A and then B stores A, A; one pop leaves A in force. After a null entry the next material
    // pushed is taken, as there is none to keep.
    _materialStack.push_back(current != nullptr ? current : material);
}

void RenderAction::popMaterial()
{
    if(!_materialStack.empty())
        _materialStack.pop_back();
}

void RenderAction::pushLight(Light* light, const Matrix& beaconToWorld)
{
    if(RenderPartition* p = getActivePartition())
        p->pushLight(light, beaconToWorld);
}

void RenderAction::popLight()
{
    if(RenderPartition* p = getActivePartition())
        p->popLight();
}

bool RenderAction::dropDrawable(const RenderPartition::DrawFunctor& func, Material* ownMaterial, bool loadsModelView)
{
    RenderPartition* partition = getActivePartition();
    Node*            node      = getActNode();
    if(partition == nullptr || node == nullptr)
        return false;

    // The node's volume is in its parent's frame, where the current matrix leads; the
    // world box around it is centre and half extents carried through the matrix.
    const BoxVolume& volume = node->getVolume();
    // With an empty volume there is no box to test: the drawable is not culled and is dropped with
    // the origin as its centre.
    Pnt3f            center(0.f, 0.f, 0.f);
    if(!volume.isEmpty())
    {
        Pnt3f localMin, localMax;
        volume.getBounds(localMin, localMax);
        const Matrix& m = partition->topMatrix();
        Pnt3f         localCenter((localMin[0] + localMax[0]) * 0.5f, (localMin[1] + localMax[1]) * 0.5f,
                                  (localMin[2] + localMax[2]) * 0.5f);
        m.mult(localCenter, center);
        if(getFrustumCulling())
        {
            const Vec3f half = (localMax - localMin) * 0.5f;
            Vec3f       extent;
            // The absolute values give the half extents of the axis-aligned box around the turned
            // one. For a quarter turn about z, half extents (2, 1, 0) become (1, 2, 0); with the
            // signs kept, the x extent would be -1 and the box inside out.
            for(int row = 0; row < 3; ++row)
                extent[row] =
                    std::abs(m[0][row]) * half[0] + std::abs(m[1][row]) * half[1] + std::abs(m[2][row]) * half[2];
            if(!partition->intersectsFrustum(center - extent, center + extent))
                return false;
        }
    }

    Material* material = getMaterial();
    if(material == nullptr)
        material = ownMaterial;
    if(material == nullptr)
        material = getDefaultMaterial();
    if(material == nullptr)
        return false;

    const UInt32 passes      = material->getNPasses();
    const bool   transparent = material->isTransparent();
    for(UInt32 pass = 0; pass < passes; ++pass)
    {
        // A pass without a state is skipped, but the others keep their own pass numbers. The
        // result is true even if no pass had a state.
        State* state = material->getState(pass);
        if(state == nullptr)
            continue;
        partition->dropObject(func, state, material->getSortKey(), pass, transparent, center, loadsModelView);
    }
    return true;
}

// ---- the frame

void RenderAction::setupDefaultPartition(RenderPartition* partition)
{
    Window*   win  = getWindow();
    Viewport* port = getViewport();
    partition->setWindow(win);
    partition->setRenderTarget(nullptr);
    // Without a window the size is 0 by 0; without a viewport the partition gets the full range
    // from 0 to 1.
    const UInt16 w = win != nullptr ? win->getWidth() : 0;
    const UInt16 h = win != nullptr ? win->getHeight() : 0;
    if(port != nullptr)
        partition->calcViewportDimension(port->getLeft(), port->getBottom(), port->getRight(), port->getTop(), w, h);
    else
        partition->calcViewportDimension(0.f, 0.f, 1.f, 1.f, w, h);

    partition->setupCamera(getCamera());
    partition->setBackground(getBackground());
}

Action::ResultE RenderAction::start()
{
    // Everything the last frame left is dropped first, so a push without its pop in one frame
    // cannot reach into the next.
    ++_frameCount;
    _partitionsUsed  = 0;
    _groupCount      = 0;
    _defaultDisabled = false;
    _execNodes.clear();
    _activeStack.clear();
    _groupStack.clear();
    _materialStack.clear();
    _stagesInPasses.clear();
    _stagesRun.clear();

    if(StatCollector* stats = getStatCollector())
    {
        // The reset comes before the traversal timer starts, or it would wipe the running
        // measurement.
        if(getResetStatistics())
            stats->reset();
        stats->getElem(statTravTime)->start();
    }
    Window* win = getWindow();
    // Both factors are widened before the multiplication, so the product is formed in 64 bits.
    getFrameBudget().setFramePixels(win != nullptr ? UInt64(win->getWidth()) * UInt64(win->getHeight()) : 0);
    if(getResetFrameBudget())
        getFrameBudget().startFrame();

    RenderPartition* partition = newPartition(RenderPartition::StateSorting);
    setupDefaultPartition(partition);
    partition->setOrigin(getViewport());
    // The default partition has to be node 0: execute() tests that index for the disabled flag,
    // stop() starts from it, and the foregrounds use its draw environment.
    _execNodes.push_back(ExecNode{partition, {}});
    _activeStack.push_back(0);
    return Continue;
}

bool RenderAction::admitStage(NodeCore* stage)
{
    // A stage that traverses its subtree for a pass of its own (a render property set: a
    // G-buffer of the geometry's positions, normals or values) wants the geometry there, not
    // the pictures of the stages inside it: these draw their children as a plain group.
    if(getRenderProperty() != SystemRenderProperties[0])
    {
        // Kept for the report up to as many as a traversal enters, which bounds its work.
        const RenderPartition* active = getActivePartition();
        // The active partition's origin is noted now, because the report is written in stop(),
        // after the traversal has moved on.
        if(_stagesInPasses.size() < MaxStagesPerTraversal)
            _stagesInPasses.push_back(StageInPass{stage, active != nullptr ? active->getOrigin() : nullptr});
        return false;
    }
    // The cast is unchecked, so the core handed in has to be a Stage.
    const UInt32 passes = static_cast<Stage*>(stage)->getFramePasses(this);
    if(!getFrameBudget().charge(stage, FrameBudget::Passes, passes))
        return false;
    // Reached only when the budget accepted the passes; a refused stage does not count as run for
    // reportStagesOnlyInPasses.
    _stagesRun.push_back(stage);
    return true;
}

void RenderAction::reportStagesOnlyInPasses()
{
    // Told once per stage: one drawn as a stage elsewhere in the frame (the enclosing stage's
    // picture of the scene) is shown, and its plain group in the pass is as it should be.
    for(const StageInPass& met : _stagesInPasses)
    {
        if(std::find(_stagesRun.begin(), _stagesRun.end(), met.stage) != _stagesRun.end())
            continue;
        // Null when there was no origin or it is of another kind; the message then says just "a
        // stage".
        const auto* enclosing = dynamic_cast<const AttachmentContainer*>(met.enclosing);
        warnOncePer(met.stage, "RenderAction.stageInPass",
                    "Stage: the " + describeForLog(met.stage) + " lies inside " +
                        (enclosing != nullptr ? "the " + describeForLog(enclosing) : std::string("a stage")) +
                        ", which draws its scene only for the values of the geometry (a pass of its own); its "
                        "picture is not shown there, its children are drawn as a plain group.");
    }
    _stagesInPasses.clear();
    _stagesRun.clear();
}

bool RenderAction::drawnBelow(Int32 node, const FrameBufferObject* target) const
{
    // Looks at all depths. A group has no partition to compare, but its children are still
    // searched.
    for(Int32 child : _execNodes[node].children)
    {
        const RenderPartition* partition = _execNodes[child].partition;
        if(partition != nullptr && partition->getRenderTarget() == target)
            return true;
        if(drawnBelow(child, target))
            return true;
    }
    return false;
}

void RenderAction::execute(Int32 node)
{
    RenderPartition* partition = _execNodes[node].partition;
    // A group and a disabled default partition draw nothing themselves, yet their children are run
    // below.
    const bool       runs      = partition != nullptr && !(node == 0 && _defaultDisabled);
    // The partitions below a partition run before it. Those that draw into its target (a
    // stage in the scene of the viewport or of another stage, drawing where the scene is
    // drawn) come after its clear: the partition clears first, and draws its own objects
    // over their picture afterwards. Cleared after them, their picture would be wiped.
    const bool clearsFirst = runs && drawnBelow(node, partition->getRenderTarget());
    if(clearsFirst)
        partition->executeClear();
    // Copy: a partition's callbacks may not push, but the list must not move under us.
    const std::vector<Int32> children = _execNodes[node].children;
    for(Int32 child : children)
        execute(child);
    // A partition that has cleared and holds no objects is finished; it is then left out of the
    // statistics as well.
    if(!runs || (clearsFirst && partition->isEmpty()))
        return;
    // The argument says whether the clear is still to be done: false after executeClear, since a
    // second clear would wipe what the children drew.
    partition->execute(!clearsFirst);
    if(StatCollector* stats = getStatCollector())
    {
        stats->getElem(statNPartitions)->inc();
        // Read after the partition has executed, so the counts cover the drawing just done.
        const DrawEnv& env = partition->getDrawEnv();
        stats->getElem(statNStates)->add(static_cast<Int32>(env.getNumStateChanges()));
        stats->getElem(statNChunks)->add(static_cast<Int32>(env.getNumChunkChanges()));
        stats->getElem(statNShaders)->add(static_cast<Int32>(env.getNumShaderChanges()));
        stats->getElem(statNShaderParams)->add(static_cast<Int32>(env.getNumShaderParamChanges()));
    }
}

void RenderAction::drawViewportForegrounds()
{
    Viewport* port = getViewport();
    Window*   win  = getWindow();
    if(!getDrawForegrounds() || port == nullptr || port->getMFForegrounds()->empty() || _execNodes.empty())
        return;
    // Node 0 holds the default partition even when it was disabled, so the foregrounds still have
    // an environment to draw with.
    DrawEnv& env = _execNodes[0].partition->getDrawEnv();
    // A partition run before may have left another framebuffer bound, so the window's is bound
    // again.
    if(win != nullptr)
        glBindFramebuffer(GL_FRAMEBUFFER, win->getFramebufferId());
    glViewport(env.getPixelLeft(), env.getPixelBottom(), env.getPixelWidth(), env.getPixelHeight());
    for(UInt32 i = 0; i < port->getMFForegrounds()->size(); ++i)
    {
        if(Foreground* fg = port->getForegrounds(i))
        {
            GLDebug::Scope scope("draw", fg);
            fg->draw(&env);
        }
    }
}

Action::ResultE RenderAction::stop(ResultE res)
{
    StatCollector* stats = getStatCollector();
    if(stats != nullptr)
    {
        // Traversal time ends where draw time begins, so the two do not overlap.
        stats->getElem(statTravTime)->stop();
        stats->getElem(statDrawTime)->start();
    }
    // A missing pop is only warned about: execution follows the tree, not this stack, so the
    // partitions left open are drawn all the same.
    if(_activeStack.size() > 1)
        SWARNING << "RenderAction: " << (_activeStack.size() - 1) << " partition(s) not popped." << std::endl;
    if(!_groupStack.empty())
        SWARNING << "RenderAction: a partition group was not ended." << std::endl;

    if(!_execNodes.empty())
        execute(0);
    drawViewportForegrounds();
    reportStagesOnlyInPasses();

    if(stats != nullptr)
    {
        // GL commands may still be pending when the calls return; waiting for them brings their
        // work into the draw time. It stalls the caller, so it is done only when statistics are
        // collected.
        glFinish();
        stats->getElem(statDrawTime)->stop();
    }
    // From here no partition is active, so forwarded calls such as pushMatrix do nothing. The
    // nodes stay, and getNumPartitions can still be asked about the frame.
    _activeStack.clear();
    _groupStack.clear();
    return res;
}

} // namespace OSG
