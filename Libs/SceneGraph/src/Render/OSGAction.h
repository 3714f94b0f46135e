// A traversal of the scene graph that calls, per node, the enter and leave functors
// registered for the node's core type (or the nearest parent type that has one).
// Nodes whose mask shares no bit with the action's traversal mask are not entered.
// Render and intersect actions derive from it and keep their own functor tables.
#pragma once

#include "OSGActionBase.h"
#include "OSGMemoryObject.h"
#include "OSGNode.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace OSG
{

class FieldContainerType;

class OSG_SYSTEM_DLLMAPPING Action : public ActionBase, public MemoryObject
{
  public:
    typedef std::function<ResultE(NodeCore* const, Action*)> Functor;
    // A member of a core, e.g. reinterpret_cast<Action::Callback>(&MyCore::renderEnter).
    typedef ResultE (NodeCore::*Callback)(Action*);

    // The functors of one action class, by core type; a type without functors takes
    // those of its nearest parent type that has some.
    class OSG_SYSTEM_DLLMAPPING FunctorStore
    {
      public:
        void           regist(const FieldContainerType& type, const Functor& func);
        const Functor* find(const FieldContainerType& type) const;

      private:
        std::vector<Functor> _functors;
        // The functor found for each type id along its parent chain (null: none),
        // valid while no functor is registered anew.
        mutable std::vector<const Functor*> _resolved;
        mutable std::vector<bool>           _known;
    };

    // Traverses the graph below `node` (the node included): Continue, or Quit when a
    // functor quit.
    virtual ResultE apply(Node* const node);
    virtual ResultE apply(std::vector<Node*>::iterator begin, std::vector<Node*>::iterator end);

    // Enters `node` and its children (as the action's own traversal does); used by
    // functors that traverse a subtree themselves.
    ResultE recurse(Node* const node);
    // The children of the node being entered.
    ResultE recurseChildren(Node* const node);

    Node*     getActNode() const { return _actNode; }
    NodeCore* getActCore() const { return _actNode != nullptr ? _actNode->getCore() : nullptr; }

    // ---- traversal mask: a node is entered when its mask & this mask != 0.
    UInt32 getTravMask() const { return _travMask; }
    void   setTravMask(UInt32 val) { _travMask = val; }
    void   pushTravMask();
    void   popTravMask();
    void   andTravMask(UInt32 val) { _travMask &= val; }
    void   orTravMask(UInt32 val) { _travMask |= val; }

    // ---- node list: an enter functor may name the nodes to visit in place of the
    // node's children (useNodeList, then addNode); the list is cleared per node.
    void   useNodeList(bool bVal = true) { _useNodeList = bVal; }
    bool   getUseNodeList() const { return _useNodeList; }
    void   addNode(Node* node);
    UInt32 getNNodes() const { return static_cast<UInt32>(_newList.size()); }
    Node*  getNode(UInt32 index) const { return index < _newList.size() ? _newList[index] : nullptr; }

    // ---- visits of other subtrees (VisitSubTree). A chain of more than MaxVisitChain
    // visits, a subtree that holds its own visitor and a subtree visited more than
    // MaxVisitsPerSubTree times in one traversal are not entered, each told once per
    // traversal: a scene whose visits loop or double per level stays linear in its size.
    static constexpr UInt32 MaxVisitChain       = 64;
    static constexpr UInt32 MaxVisitsPerSubTree = 256;
    // Whether `visitor` may enter `root` (false for a null root, silently). Every call is
    // paired with one leaveVisit, which tells whether the visit was entered.
    bool enterVisit(const NodeCore* visitor, const Node* root);
    bool leaveVisit();

    // ---- stages (render traversals only, see guardsStages): a stage nested inside
    // MaxStageNesting others, every stage past the first MaxStagesPerTraversal entered
    // in one traversal, and a stage that admitStage refuses (past a render action's frame
    // budget), is traversed as a plain group (its children drawn into the partition it is
    // in), told once per traversal. A stage may traverse its subtree a few
    // times; so bounded, a frame stays linear in the scene's size however the stages nest.
    static constexpr UInt32 MaxStageNesting       = 16;
    static constexpr UInt32 MaxStagesPerTraversal = 128;
    // ---- light engines (shadow maps): an engine traverses the light's subtree once more.
    // Engines do not run inside another engine's traversal (a light nested below a lit
    // light gets no map of its own there), and at most MaxLightEngineRuns run per
    // traversal; the others are told once per traversal and do nothing.
    // enterLightEngine: whether the engine of `light` (`hasEngine`: it has an enabled one)
    // may run its entering work now, then followed by endLightEngineRun when that work is
    // done. Called for every light entered, and paired with one leaveLightEngine when the
    // light's node is left, which tells whether the engine was admitted.
    static constexpr UInt32 MaxLightEngineRuns = 16;
    bool                    enterLightEngine(const NodeCore* light, bool hasEngine = true);
    void                    endLightEngineRun();
    bool                    leaveLightEngine();

    // The name the action's summary of held-back warnings starts with.
    virtual const char* getActionName() const { return "Action"; }

  protected:
    Action();
    ~Action() override;

    virtual const Functor* getEnterFunctor(const FieldContainerType& type) const = 0;
    virtual const Functor* getLeaveFunctor(const FieldContainerType& type) const = 0;

    // Around a traversal started by apply.
    virtual ResultE start();
    // Whether `stage`, within the bounds of nesting and count, is entered as a stage (false:
    // traversed as a plain group). True here; render actions charge their frame budget.
    virtual bool admitStage(NodeCore* stage);
    // Whether stages are bounded (and recognised as such) in this action's traversals.
    virtual bool    guardsStages() const { return false; }
    virtual ResultE stop(ResultE res);

    ResultE callEnter(NodeCore* core);
    ResultE callLeave(NodeCore* core);

  private:
    Node*               _actNode;
    UInt32              _travMask;
    std::vector<UInt32> _travMaskStack;
    bool                _useNodeList;
    std::vector<Node*>  _newList;

    struct Visit
    {
        const NodeCore* visitor;
        bool            entered;
    };
    // Reset when the outermost apply starts.
    void                                    resetVisits();
    UInt32                                  _applyDepth;
    std::vector<Visit>                      _visits;
    std::unordered_map<const Node*, UInt32> _visitCounts;
    UInt32                                  _visitWarnings;
    // The cold branches of recurse (see there).
    enum class StageEntry
    {
        None,    // not a stage
        Entered, // counted in the nesting until its node is left
        AsGroup  // past a bound: traversed as a plain group
    };
    StageEntry enterStage(NodeCore* core);
    void       warnNoCore(Node* node);
    ResultE    recurseNodeList();
    // Stages and light engines of the traversal.
    bool              isStage(const NodeCore* core);
    std::vector<Int8> _stageTypes; // per type id: 0 unknown, 1 stage, -1 not
    UInt32            _stageDepth;
    UInt32            _stagesEntered;
    UInt32            _engineDepth;
    UInt32            _engineRuns;
    std::vector<bool> _enginesAdmitted;
};

} // namespace OSG
