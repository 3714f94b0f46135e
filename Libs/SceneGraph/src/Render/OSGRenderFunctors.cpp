// The render action's enter and leave functors of the library's own cores, registered
// when the types are built. Types without functors of their own take their parent
// type's (ComponentTransform those of Transform, stages without their own those of
// Group).
#include "OSGChunkOverrideGroup.h"
#include "OSGFieldBounds.h"
#include "OSGGeometry.h"
#include "OSGGeometryGL.h"
#include "OSGInit.h"
#include "OSGLight.h"
#include "OSGLog.h"
#include "OSGMaterialChunkOverrideGroup.h"
#include "OSGMaterialGroup.h"
#include "OSGRenderAction.h"
#include "OSGSimpleStage.h"
#include "OSGState.h"
#include "OSGSwitch.h"
#include "OSGTransform.h"
#include "OSGVisitSubTree.h"

namespace OSG
{

namespace
{

// The functors here are registered with RenderAction, so the action handed to them is one and the
// cast needs no run-time check.
RenderAction* renderAction(Action* action)
{
    return static_cast<RenderAction*>(action);
}

// The matrix pushed here holds for the subtree below; transformLeave pops it, so the node's
// siblings do not inherit it.
Action::ResultE transformEnter(NodeCore* core, Action* action)
{
    renderAction(action)->pushMatrix(static_cast<Transform*>(core)->getMatrix());
    return Action::Continue;
}

Action::ResultE transformLeave(NodeCore*, Action* action)
{
    renderAction(action)->popMatrix();
    return Action::Continue;
}

// A geometry pushes nothing and so needs no leave functor: it hands over a draw functor with its
// material instead of calling OpenGL here.
Action::ResultE geometryEnter(NodeCore* core, Action* action)
{
    Geometry*     geo = static_cast<Geometry*>(core);
    RenderAction* ra  = renderAction(action);
    // The geometry's draw loads its model-view matrix itself: shifted by its drawing origin
    // where it is drawn relative to one.
    ra->dropDrawable(makeGeometryDrawFunctor(geo), geo->getMaterial(), true);
    return Action::Continue;
}

Action::ResultE switchEnter(NodeCore* core, Action* action)
{
    const Int32 choice = static_cast<Switch*>(core)->getChoice();
    // ALL is tested first so that the range check below cannot turn it away; no node list is set,
    // so the children are not narrowed down.
    if(choice == Switch::ALL)
        return Action::Continue;
    Node* node = action->getActNode();
    // A negative choice other than ALL, or one past the last child, shows nothing: with 2
    // children, 0 and 1 pass and 2 is skipped. The sign is tested before the cast to unsigned.
    if(choice < 0 || node == nullptr || static_cast<UInt32>(choice) >= node->getNChildren())
        return Action::Skip;
    // The node list narrows the traversal to the one chosen child.
    action->useNodeList();
    action->addNode(node->getChild(static_cast<UInt32>(choice)));
    return Action::Continue;
}

Action::ResultE materialGroupEnter(NodeCore* core, Action* action)
{
    renderAction(action)->pushMaterial(static_cast<MaterialGroup*>(core)->getMaterial());
    return Action::Continue;
}

Action::ResultE materialGroupLeave(NodeCore*, Action* action)
{
    renderAction(action)->popMaterial();
    return Action::Continue;
}

// The slot an override takes: AutoSlot and AutoSlotReplace stand for slot 0.
UInt32 overrideId(StateChunk* chunk, Int32 slot)
{
    // A negative slot counts as 0: with a class id of 40, slot 2 gives 42, while slot 0 or a
    // negative one gives 40.
    return chunk->getClassId() + static_cast<UInt32>(slot > 0 ? slot : 0);
}

// Opens an override level for the subtree and fills it with the group's own chunks, then with
// those of the material if the group has one. The push comes first and happens even when no chunk
// follows, so chunkOverrideLeave can undo everything with a single popState.
Action::ResultE chunkOverrideEnter(NodeCore* core, Action* action)
{
    ChunkOverrideGroup* group = static_cast<ChunkOverrideGroup*>(core);
    RenderAction*       ra    = renderAction(action);
    ra->pushState();
    const MFUnrecStateChunkPtr& chunks = *group->getMFChunks();
    const MFInt32&              slots  = *group->getMFSlots();
    for(UInt32 i = 0; i < chunks.size(); ++i)
    {
        // A null chunk is passed over while i still advances, so chunks and slots stay paired by
        // index.
        if(chunks[i] == nullptr)
            continue;
        // A slot past the chunk class's slots is the last one (told once per group).
        const Int32 slot = i < slots.size() ? boundField<Int32>(group, "slots", slots[i], State::AutoSlotReplace,
                                                                chunks[i]->getClass()->getNumSlots() - 1)
                                            : State::AutoSlotReplace;
        ra->addOverride(overrideId(chunks[i], slot), chunks[i]);
    }
    if(MaterialChunkOverrideGroup* mgroup = dynamic_cast<MaterialChunkOverrideGroup*>(group))
    {
        // Every chunk of the material's state, its own colour chunks included.
        if(mgroup->getMaterial() != nullptr)
        {
            // Only the material's state 0 is taken. A chunk's index in that state serves directly
            // as the override id, so overrideId is not needed.
            if(State* state = mgroup->getMaterial()->getState(0))
            {
                for(UInt32 id = 0; id < state->getMFChunks()->size(); ++id)
                {
                    if(StateChunk* chunk = state->getChunk(id))
                        ra->addOverride(id, chunk);
                }
            }
        }
    }
    return Action::Continue;
}

Action::ResultE chunkOverrideLeave(NodeCore*, Action* action)
{
    renderAction(action)->popState();
    return Action::Continue;
}

Action::ResultE visitSubTreeEnter(NodeCore* core, Action* action)
{
    VisitSubTree* visit = static_cast<VisitSubTree*>(core);
    Node*         root  = visit->getSubTreeRoot();
    // The visit can be refused; nothing has been pushed by then, so skipping leaves the traversal
    // mask as it was.
    if(!action->enterVisit(visit, root))
        return Action::Skip;
    // The old mask is saved before the combined one replaces it, so that visitSubTreeLeave can
    // bring it back.
    action->pushTravMask();
    action->setTravMask(visit->combineTravMask(action->getTravMask()));
    action->useNodeList();
    action->addNode(root);
    return Action::Continue;
}

Action::ResultE visitSubTreeLeave(NodeCore*, Action* action)
{
    // Pops only when leaveVisit says so, which keeps the pops matched to the push in
    // visitSubTreeEnter.
    if(action->leaveVisit())
        action->popTravMask();
    return Action::Continue;
}

Action::ResultE lightEnter(NodeCore* core, Action* action)
{
    Light*        light = static_cast<Light*>(core);
    RenderAction* ra    = renderAction(action);
    // A light that is off is not pushed, but its light engine is still entered below.
    if(light->getOn())
        ra->pushLight(light, light->getBeaconToWorld());
    // Only Quit is passed on from the engine; another result, Skip included, becomes Continue, so
    // the children are still traversed.
    return light->lightEngineEnter(ra) == Action::Quit ? Action::Quit : Action::Continue;
}

// Undoes lightEnter in reverse order, engine first and then the light. The on flag is read again
// here, so it must not change between enter and leave, or pushes and pops no longer pair up.
Action::ResultE lightLeave(NodeCore* core, Action* action)
{
    Light*        light = static_cast<Light*>(core);
    RenderAction* ra    = renderAction(action);
    light->lightEngineLeave(ra);
    if(light->getOn())
        ra->popLight();
    return Action::Continue;
}

bool registerRenderFunctors()
{
    RenderAction::registerEnterDefault(Transform::getClassType(), &transformEnter);
    RenderAction::registerLeaveDefault(Transform::getClassType(), &transformLeave);
    RenderAction::registerEnterDefault(Geometry::getClassType(), &geometryEnter);
    RenderAction::registerEnterDefault(Switch::getClassType(), &switchEnter);
    RenderAction::registerEnterDefault(MaterialGroup::getClassType(), &materialGroupEnter);
    RenderAction::registerLeaveDefault(MaterialGroup::getClassType(), &materialGroupLeave);
    RenderAction::registerEnterDefault(ChunkOverrideGroup::getClassType(), &chunkOverrideEnter);
    RenderAction::registerLeaveDefault(ChunkOverrideGroup::getClassType(), &chunkOverrideLeave);
    RenderAction::registerEnterDefault(VisitSubTree::getClassType(), &visitSubTreeEnter);
    RenderAction::registerLeaveDefault(VisitSubTree::getClassType(), &visitSubTreeLeave);
    RenderAction::registerEnterDefault(Light::getClassType(), &lightEnter);
    RenderAction::registerLeaveDefault(Light::getClassType(), &lightLeave);
    // A stage brings its own enter and leave methods, so the two lambdas only cast, forward the
    // call and return its result.
    RenderAction::registerEnterDefault(SimpleStage::getClassType(), [](NodeCore* core, Action* action) {
        return static_cast<SimpleStage*>(core)->renderEnter(action);
    });
    RenderAction::registerLeaveDefault(SimpleStage::getClassType(), [](NodeCore* core, Action* action) {
        return static_cast<SimpleStage*>(core)->renderLeave(action);
    });
    return true;
}

// The constructor runs during static initialisation, when the class types may not be ready, so it
// only queues the registration for after the factory's start-up.
struct Registration
{
    Registration() { addPostFactoryInitFunction(&registerRenderFunctors); }
} registration;

} // namespace

} // namespace OSG
