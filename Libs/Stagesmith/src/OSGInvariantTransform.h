// A group core that scales its subtree uniformly about the node's origin, anew on every
// render traversal, so that the children keep a constant size on the screen whatever the
// camera distance, field of view and scale above the node: one child unit is one pixel,
// or with relativeToScreenSize the whole extent of the view. Picking and bounding
// volumes use the scale of the last render of each node carrying the core.
#pragma once

#include "OSGAction.h"
#include "OSGInvariantTransformBase.h"
#include "OSGStagesmithDef.h"

#include <utility>
#include <vector>

namespace OSG
{

class RenderActionBase;

class OSG_STAGESMITH_DLLMAPPING InvariantTransform : public InvariantTransformBase
{
  public:
    typedef InvariantTransformBase Inherited;

    // Render: compute the scale and push it onto the active partition's model matrix
    // (popped on leave). Intersect: carry the line into the scaled frame and back.
    Action::ResultE renderEnter(Action* action);
    Action::ResultE renderLeave(Action* action);
    Action::ResultE intersectEnter(Action* action);
    Action::ResultE intersectLeave(Action* action);

    // With the scale of the last render of any node carrying the core.
    void accumulateMatrix(Matrix& result) override;
    void adjustVolume(Volume& volume) override;
    // With the scale of the last render of `node` (of any node when it was not rendered).
    void accumulateNodeMatrix(const Node* node, Matrix& result) override;
    void adjustNodeVolume(const Node* node, Volume& volume) override;

    // The scale used for `node` (1 before its first render).
    Real32 getScale(const Node* node) const;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class InvariantTransformBase;

    InvariantTransform();
    InvariantTransform(const InvariantTransform& source);
    ~InvariantTransform() override;

  private:
    // What calcScale last reported, so that a lasting condition is logged once.
    enum Report
    {
        NothingReported,
        FovAboveLimit,
        FovBelowLimit,
        OrthographicNYI,
        CameraNYI
    };

    // The scale for the node being traversed: computed, stored for it and returned.
    Real32 calcScale(RenderActionBase* action);
    // The raw scale; false when a size it divides by is 0 (the last scale stays).
    bool computeScale(RenderActionBase* action, Node* node, Real32& scale);
    void storeScale(Node* node, Real32 scale);
    void report(Report what, const Char8* text, bool notice);

    Real32 _scale;
    // Per node carrying the core (by container id): the scale of its last render.
    std::vector<std::pair<UInt32, Real32>> _nodeScales;
    Report                                 _lastReport;
};

} // namespace OSG
