/*
 * Walks a scene graph depth first, calling for each node an enter functor on the way in and a
 * leave functor on the way out, both looked up by the core's type. apply brackets the walk with
 * start and stop and hands each root to recurse, which descends through the node's children or
 * through the list its enter functor named. Counters for visits, stages and light engines are
 * shared by nested apply calls and start afresh with the outermost one. Enter and leave calls for
 * visits and light engines pair up through stacks.
 */
#include "OSGAction.h"

#include "OSGFieldContainerType.h"
#include "OSGLog.h"
#include "OSGName.h"
#include "OSGStage.h"

#include <algorithm>
#include <memory>
#include <string>

namespace OSG
{

void Action::FunctorStore::regist(const FieldContainerType& type, const Functor& func)
{
    const UInt32 id = type.getId();
    if(id == 0)
    {
        SWARNING << "Action::registerEnterDefault: type " << type.getName() << " is not registered." << std::endl;
        return;
    }
    if(_functors.size() <= id)
        _functors.resize(id + 1);
    _functors[id] = func;
    // The cached answers go with every registration: the new functor may be nearer to a type than
    // the cached one, and the resize may have moved the functors that _resolved points at.
    _resolved.clear();
    _known.clear();
}

const Action::Functor* Action::FunctorStore::find(const FieldContainerType& type) const
{
    const UInt32 typeId = type.getId();
    if(typeId < _known.size() && _known[typeId])
        return _resolved[typeId];
    const Functor* found = nullptr;
    // The walk starts at the type itself and ends at the first ancestor with a non-empty functor.
    // With functors at ids 3 and 1 and a type 7 whose parents are 3, then 1, it returns
    // &_functors[3].
    for(const FieldContainerType* t = &type; t != nullptr && found == nullptr; t = t->getParent())
    {
        const UInt32 id = t->getId();
        if(id < _functors.size() && _functors[id])
            found = &_functors[id];
    }
    if(_known.size() <= typeId)
    {
        _known.resize(typeId + 1, false);
        _resolved.resize(typeId + 1, nullptr);
    }
    _known[typeId]    = true;
    _resolved[typeId] = found;
    return found;
}

Action::Action()
    : _actNode(nullptr), _travMask(0xFFFFFFFF), _useNodeList(false), _applyDepth(0), _visitWarnings(0), _stageDepth(0),
      _stagesEntered(0), _engineDepth(0), _engineRuns(0)
{}

Action::~Action() = default;

Action::ResultE Action::start()
{
    return Continue;
}

Action::ResultE Action::stop(ResultE res)
{
    return res;
}

bool Action::admitStage(NodeCore*)
{
    return true;
}

Action::ResultE Action::apply(Node* const node)
{
    if(node == nullptr)
    {
        SWARNING << "Action::apply: no node." << std::endl;
        return Quit;
    }
    std::vector<Node*> nodes(1, node);
    return apply(nodes.begin(), nodes.end());
}

Action::ResultE Action::apply(std::vector<Node*>::iterator begin, std::vector<Node*>::iterator end)
{
    // Stages and functors may apply the action again inside a traversal: the visits
    // are bounded over the whole of it, and its warnings are rate-limited over all of it.
    std::unique_ptr<TraversalWarnings> warnings;
    // Only the outermost call clears the counters; an apply made by a functor finds the depth at 1
    // or more and goes on counting.
    if(_applyDepth++ == 0)
    {
        resetVisits();
        warnings.reset(new TraversalWarnings(this, getActionName()));
    }
    ResultE res = start();
    if(res == Continue)
    {
        _travMaskStack.clear();
        for(auto it = begin; it != end && res != Quit; ++it)
            res = recurse(*it);
        _actNode = nullptr;
    }
    // stop runs even when start refused the traversal or a functor quit, and its return value is
    // what the caller gets.
    res = stop(res);
    --_applyDepth;
    return res;
}

void Action::resetVisits()
{
    _visits.clear();
    _visitCounts.clear();
    _visitWarnings = 0;
    _stageDepth    = 0;
    _stagesEntered = 0;
    _engineDepth   = 0;
    _engineRuns    = 0;
    _enginesAdmitted.clear();
}

bool Action::isStage(const NodeCore* core)
{
    const UInt32 id = core->getType().getId();
    if(id >= _stageTypes.size())
        _stageTypes.resize(id + 1, 0);
    if(_stageTypes[id] == 0)
        _stageTypes[id] = core->getType().isDerivedFrom(Stage::getClassType()) ? 1 : -1;
    return _stageTypes[id] > 0;
}

bool Action::enterLightEngine(const NodeCore* light, bool hasEngine)
{
    bool admitted = false;
    if(!hasEngine)
    {}
    else if(_engineDepth > 0)
    {
        warnOncePer(light, "Action::enterLightEngine.nested",
                    "LightEngine: the light engine of the " + describeForLog(light) +
                        " is not run inside another light engine's traversal (lights nested below a "
                        "light with an engine get no shadow map of their own there).");
    }
    else if(_engineRuns >= MaxLightEngineRuns)
    {
        warnOncePer(light, "Action::enterLightEngine.runs",
                    "LightEngine: more than " + std::to_string(MaxLightEngineRuns) +
                        " light engines run in one traversal; the further ones are not run.");
    }
    else
    {
        admitted = true;
        ++_engineDepth;
        ++_engineRuns;
    }
    // One entry is pushed for every call, refused or without an engine alike, so that
    // leaveLightEngine pops the entry of its own light.
    _enginesAdmitted.push_back(admitted);
    return admitted;
}

// Ends the engine's own traversal, not the light's: once the depth is back at 0, a light nested
// below may run its engine in the ordinary traversal. _engineRuns keeps its count.
void Action::endLightEngineRun()
{
    if(_engineDepth > 0)
        --_engineDepth;
}

bool Action::leaveLightEngine()
{
    if(_enginesAdmitted.empty())
        return false;
    const bool admitted = _enginesAdmitted.back();
    _enginesAdmitted.pop_back();
    return admitted;
}

// The checks run from loop to chain to count, and _visitCounts grows only when the first two pass:
// a root's 256th counted visit is entered, its 257th is not. A refused visit is pushed as well,
// with entered false, so the matching leaveVisit removes the right record.
bool Action::enterVisit(const NodeCore* visitor, const Node* root)
{
    enum Warning : UInt32
    {
        Loop  = 1,
        Chain = 2,
        Often = 4
    };
    // Told once per traversal, and through the records of the visitor (or the visited root)
    // once while a view is redrawn over the same scene.
    auto warnOnce = [this](UInt32 kind, const void* who, const std::string& text) {
        if((_visitWarnings & kind) == 0)
            warnOncePer(who, "VisitSubTree." + std::to_string(kind), text);
        _visitWarnings |= kind;
    };

    bool entered = false;
    if(root == nullptr)
    {}
    else if(std::any_of(_visits.begin(), _visits.end(), [visitor](const Visit& v) { return v.visitor == visitor; }))
        warnOnce(Loop, visitor, "VisitSubTree: the visited subtree contains its visitor; not entered again.");
    else if(_visits.size() >= MaxVisitChain)
        warnOnce(Chain, visitor,
                 "VisitSubTree: more than " + std::to_string(MaxVisitChain) +
                     " visits inside each other; the deeper ones are not entered.");
    else if(++_visitCounts[root] > MaxVisitsPerSubTree)
        warnOnce(Often, root,
                 "VisitSubTree: a subtree is visited more than " + std::to_string(MaxVisitsPerSubTree) +
                     " times in one traversal; the further visits are not entered.");
    else
        entered = true;
    _visits.push_back(Visit{visitor, entered});
    return entered;
}

bool Action::leaveVisit()
{
    if(_visits.empty())
        return false;
    const bool entered = _visits.back().entered;
    _visits.pop_back();
    return entered;
}

void Action::pushTravMask()
{
    _travMaskStack.push_back(_travMask);
}

void Action::popTravMask()
{
    if(_travMaskStack.empty())
    {
        SWARNING << "Action::popTravMask: nothing pushed." << std::endl;
        return;
    }
    _travMask = _travMaskStack.back();
    _travMaskStack.pop_back();
}

// A null node is dropped. Adding alone does not replace the children: the functor must also call
// useNodeList, and with that call but no nodes added, nothing below is visited.
void Action::addNode(Node* node)
{
    if(node != nullptr)
        _newList.push_back(node);
}

Action::ResultE Action::callEnter(NodeCore* core)
{
    const Functor* func = getEnterFunctor(core->getType());
    return func != nullptr ? (*func)(core, this) : Continue;
}

Action::ResultE Action::callLeave(NodeCore* core)
{
    const Functor* func = getLeaveFunctor(core->getType());
    return func != nullptr ? (*func)(core, this) : Continue;
}

Action::ResultE Action::recurseChildren(Node* const node)
{
    if(node == nullptr)
        return Continue;
    const MFUnrecChildNodePtr& children = *node->getMFChildren();
    for(UInt32 i = 0; i < children.size(); ++i)
    {
        if(recurse(children[i]) == Quit)
            return Quit;
    }
    return Continue;
}

// The rarely taken branches of recurse live in functions of their own: recurse runs once per
// level of nesting, so its own frame is what a deep scene multiplies (a file may nest
// thousands of levels).
void Action::warnNoCore(Node* const node)
{
    warnOncePer(node, "Action::recurse: the " + describeForLog(node) + " has no core; it is skipped.");
}

// Tests both bounds before asking admitStage, and counts only after admission. With 16 stages open
// _stageDepth is 16, so the next one becomes a group. recurse lowers _stageDepth again, while
// _stagesEntered grows until the next reset.
Action::StageEntry Action::enterStage(NodeCore* const core)
{
    if(_stageDepth >= MaxStageNesting)
    {
        warnOncePer(core, "Action::recurse.stageNesting",
                    "Stage: the " + describeForLog(core) + " lies inside more than " + std::to_string(MaxStageNesting) +
                        " stages; it (and every stage nested as deep) is traversed as a plain group.");
        return StageEntry::AsGroup;
    }
    if(_stagesEntered >= MaxStagesPerTraversal)
    {
        warnOncePer(core, "Action::recurse.stageCount",
                    "Stage: more than " + std::to_string(MaxStagesPerTraversal) +
                        " stages entered in one traversal; the further ones are traversed as plain groups.");
        return StageEntry::AsGroup;
    }
    if(!admitStage(core))
        return StageEntry::AsGroup;
    ++_stagesEntered;
    ++_stageDepth;
    return StageEntry::Entered;
}

Action::ResultE Action::recurseNodeList()
{
    std::vector<Node*> list;
    // The list is moved out first because recurse clears _newList for each node it enters, which
    // would empty the list under this loop.
    list.swap(_newList);
    _useNodeList = false;
    for(Node* child : list)
    {
        if(recurse(child) == Quit)
            return Quit;
    }
    return Continue;
}

Action::ResultE Action::recurse(Node* const node)
{
    // No shared bit cuts off the whole subtree, not just the node: a node mask of 2 against a
    // traversal mask of 1 gives 0.
    if(node == nullptr || (node->getTravMask() & _travMask) == 0)
        return Continue;
    NodeCore* core = node->getCore();
    if(core == nullptr)
    {
        warnNoCore(node);
        return Continue;
    }

    // A stage past the nesting or count bound is traversed as a plain group.
    const StageEntry stageEntry = guardsStages() && isStage(core) ? enterStage(core) : StageEntry::None;
    const bool       asGroup    = stageEntry == StageEntry::AsGroup;

    Node* const previous = _actNode;
    _actNode             = node;
    _useNodeList         = false;
    _newList.clear();

    // A stage taken as a plain group gets neither functor call; only its children are traversed.
    ResultE result = asGroup ? Continue : callEnter(core);
    // Results other than Continue and Quit leave out the children, but the leave functor still
    // runs.
    if(result == Continue)
        result = _useNodeList ? recurseNodeList() : recurseChildren(node);
    _useNodeList = false;
    _newList.clear();
    // An apply nested in a functor ends with _actNode null, so it is set again for the leave
    // functor.
    _actNode = node;
    if(result != Quit && !asGroup && callLeave(core) == Quit)
        result = Quit;
    if(stageEntry == StageEntry::Entered)
        --_stageDepth;
    _actNode = previous;
    return result == Quit ? Quit : Continue;
}

} // namespace OSG
