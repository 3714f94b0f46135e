// Picking: sends a line (a ray from its position along its direction) through a
// subtree and finds the nearest triangle it hits within a distance. Transform cores
// carry the line into their children's frame; geometry cores test their triangles
// (lines and points are never hit); switches pass on their choice only; visited
// subtrees are entered under their combined mask; other cores act as groups unless a
// functor is registered for their type (registerEnterDefault / registerLeaveDefault).
#pragma once

#include "OSGAction.h"
#include "OSGLine.h"

#include <limits>
#include <vector>

namespace OSG
{

class IntersectAction;
typedef RefCountPtr<IntersectAction, MemObjRefCountPolicy> IntersectActionRefPtr;

class OSG_SYSTEM_DLLMAPPING IntersectAction : public Action
{
  public:
    // The distance limit when none is given.
    static const Real32 DefaultMaxDist;

    static IntersectAction* create();
    static IntersectAction* create(const Line& line, Real32 maxDist = DefaultMaxDist);

    // The functors of every intersect action, by core type.
    static void registerEnterDefault(const FieldContainerType& type, const Functor& func);
    static void registerLeaveDefault(const FieldContainerType& type, const Functor& func);

    // ---- the line. Outside a traversal: the line to test and the farthest distance
    // along it (the results of the last line are dropped). Inside one (for core functors): the line in the frame of the core being
    // visited; a functor that changes the frame sets the new line here, calls scale()
    // with the length its unit direction got in the new frame, and undoes both on leave.
    void        setLine(const Line& line, Real32 maxDist = DefaultMaxDist);
    const Line& getLine() const { return _line; }
    Real32      getMaxDist() const { return _maxDist; }

    // Multiplies the factor from distances along the line of the traversal's start to
    // distances along the current line.
    void   scale(Real32 s) { _scaleFactor *= s; }
    Real32 getScaleFactor() const { return _scaleFactor; }

    // ---- results of the last apply
    bool didHit() const { return _hit; }
    // Distance along the line given to apply, to the nearest hit.
    Real32 getHitT() const { return _hitT; }
    // On the line given to apply, in its frame.
    Pnt3f getHitPoint() const;
    // The hit triangle's unit normal in the frame of the hit node's geometry.
    const Vec3f& getHitNormal() const { return _hitNormal; }
    Node*        getHitObject() const { return _hitObject; }
    // The triangle's number within its geometry (TriangleIterator::getIndex), -1 if none.
    Int32 getHitTriangle() const { return _hitTriangle; }
    Int32 getHitLine() const { return _hitLine; }

    // Reports a hit at parameter `t` of the current line (see setLine); kept when it is
    // nearer than every hit so far and within the distance limit.
    void setHit(Real32 t, Node* object, Int32 triIndex, const Vec3f& normal, Int32 lineIndex = -1);

    const char* getActionName() const override { return "IntersectAction"; }

  protected:
    IntersectAction();
    ~IntersectAction() override;

    const Functor* getEnterFunctor(const FieldContainerType& type) const override;
    const Functor* getLeaveFunctor(const FieldContainerType& type) const override;

    ResultE start() override;
    ResultE stop(ResultE res) override;

  private:
    void clearHit();

    struct Frame
    {
        Line   line;
        Real32 scaleFactor;
    };

    static FunctorStore& enterFunctors();
    static FunctorStore& leaveFunctors();
    // The library's own cores: transforms, geometry, switches and visited subtrees.
    static bool    registerCoreFunctors();
    static ResultE transformEnter(NodeCore* core, Action* action);
    static ResultE transformLeave(NodeCore* core, Action* action);
    static ResultE geometryEnter(NodeCore* core, Action* action);
    static ResultE switchEnter(NodeCore* core, Action* action);
    static ResultE visitSubTreeEnter(NodeCore* core, Action* action);

    std::vector<Frame> _frames;

    Line   _line;
    Real32 _maxDist;
    Real32 _scaleFactor;
    // The line and limit given before the traversal; restored when it ends.
    Line   _startLine;
    Real32 _startMaxDist;
    bool   _traversing;

    bool   _hit;
    Real32 _hitT;
    Vec3f  _hitNormal;
    Node*  _hitObject;
    Int32  _hitTriangle;
    Int32  _hitLine;
};

} // namespace OSG
