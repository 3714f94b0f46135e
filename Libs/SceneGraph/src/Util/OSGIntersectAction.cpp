/*
 * Finds the nearest triangle a line hits, with one functor per core type called during the scene
 * graph walk. transformEnter carries the line into the local frame and saves the old one on
 * _frames for transformLeave; geometryEnter tests triangles and hands each hit to setHit, which
 * converts its distance back to the starting line's units and keeps the nearest. start saves the
 * line and the limit and stop puts them back, so functors may change them in between. The functor
 * stores are shared by all intersect actions.
 */
#include "OSGIntersectAction.h"

#include "OSGGeometry.h"
#include "OSGLog.h"
#include "OSGName.h"
#include "OSGSwitch.h"
#include "OSGTransform.h"
#include "OSGTriangleIterator.h"
#include "OSGVisitSubTree.h"

#include <algorithm>
#include <cmath>

namespace OSG
{

namespace
{
bool isFinite(const Pnt3f& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}
} // namespace

const Real32 IntersectAction::DefaultMaxDist = 1e30f;

IntersectAction::IntersectAction()
    : _maxDist(DefaultMaxDist), _scaleFactor(1.f), _startMaxDist(DefaultMaxDist), _traversing(false), _hit(false),
      _hitT(-1.f), _hitObject(nullptr), _hitTriangle(-1), _hitLine(-1)
{}

IntersectAction::~IntersectAction() = default;

IntersectAction* IntersectAction::create()
{
    // Type ids last for the process, so the library's cores are registered once.
    static const bool registered = registerCoreFunctors();
    (void)registered;
    return new IntersectAction;
}

IntersectAction* IntersectAction::create(const Line& line, Real32 maxDist)
{
    IntersectAction* action = create();
    action->setLine(line, maxDist);
    return action;
}

// A static inside the function is built on first use, so a registration made during another file's
// static initialisation still finds a constructed store.
Action::FunctorStore& IntersectAction::enterFunctors()
{
    static FunctorStore store;
    return store;
}

Action::FunctorStore& IntersectAction::leaveFunctors()
{
    static FunctorStore store;
    return store;
}

void IntersectAction::registerEnterDefault(const FieldContainerType& type, const Functor& func)
{
    enterFunctors().regist(type, func);
}

void IntersectAction::registerLeaveDefault(const FieldContainerType& type, const Functor& func)
{
    leaveFunctors().regist(type, func);
}

const Action::Functor* IntersectAction::getEnterFunctor(const FieldContainerType& type) const
{
    return enterFunctors().find(type);
}

const Action::Functor* IntersectAction::getLeaveFunctor(const FieldContainerType& type) const
{
    return leaveFunctors().find(type);
}

void IntersectAction::setLine(const Line& line, Real32 maxDist)
{
    _line    = line;
    _maxDist = maxDist;
    // Outside a traversal the last results belong to the old line.
    if(!_traversing)
        clearHit();
}

void IntersectAction::clearHit()
{
    _hit         = false;
    _hitT        = -1.f;
    _hitObject   = nullptr;
    _hitTriangle = -1;
    _hitLine     = -1;
    _hitNormal.setValues(0.f, 0.f, 0.f);
}

// During a traversal _line may be in some local frame, while _hitT is measured along the starting
// line, so that one is used. Without a hit _hitT is -1 and the point has no meaning; check
// didHit() first.
Pnt3f IntersectAction::getHitPoint() const
{
    const Line& line = _traversing ? _startLine : _line;
    return line.getPosition() + line.getDirection() * _hitT;
}

void IntersectAction::setHit(Real32 t, Node* object, Int32 triIndex, const Vec3f& normal, Int32 lineIndex)
{
    // A NaN compares false with everything and would pass for a hit.
    if(!std::isfinite(t) || t < 0.f || !std::isfinite(_scaleFactor) || _scaleFactor <= 0.f)
        return;
    // Below a transform that scales by 2, the unit direction shrinks to 0.5 in the local frame, so
    // a local distance of 3 is 3 / 0.5 = 6 along the starting line.
    const Real32 startT = t / _scaleFactor;
    // A hit exactly at the limit counts; of two hits at the same distance the first one reported
    // stays.
    if(startT > _maxDist || (_hit && startT >= _hitT))
        return;
    _hit         = true;
    _hitT        = startT;
    _hitObject   = object;
    _hitTriangle = triIndex;
    _hitNormal   = normal;
    _hitLine     = lineIndex;
}

Action::ResultE IntersectAction::start()
{
    clearHit();
    _scaleFactor  = 1.f;
    // The copies let functors replace the line while the walk runs, and _traversing tells setLine
    // to keep the hits found so far.
    _startLine    = _line;
    _startMaxDist = _maxDist;
    _traversing   = true;
    _frames.clear();
    return Action::start();
}

// Once the starting line is back in _line, getHitPoint gives the same point after the traversal as
// during it.
Action::ResultE IntersectAction::stop(ResultE res)
{
    _line        = _startLine;
    _maxDist     = _startMaxDist;
    _scaleFactor = 1.f;
    _traversing  = false;
    _frames.clear();
    return Action::stop(res);
}

// ---- the library's cores

bool IntersectAction::registerCoreFunctors()
{
    registerEnterDefault(Transform::getClassType(), &IntersectAction::transformEnter);
    registerLeaveDefault(Transform::getClassType(), &IntersectAction::transformLeave);
    registerEnterDefault(Geometry::getClassType(), &IntersectAction::geometryEnter);
    registerEnterDefault(Switch::getClassType(), &IntersectAction::switchEnter);
    registerEnterDefault(VisitSubTree::getClassType(), &IntersectAction::visitSubTreeEnter);
    return true;
}

Action::ResultE IntersectAction::transformEnter(NodeCore* core, Action* action)
{
    // The leave functor runs after a Skip too, so the frame is saved in any case.
    auto* ia = static_cast<IntersectAction*>(action);
    ia->_frames.push_back(Frame{ia->_line, ia->_scaleFactor});
    Matrix toLocal;
    // A flattening transform leaves nothing below it that a line could hit.
    if(!static_cast<Transform*>(core)->getMatrix().inverse(toLocal))
        return Skip;
    Pnt3f pos;
    Vec3f dir;
    // The position takes the matrix's translation, the direction must not. dir is not normalised
    // here, because its length is the stretch that scale() needs.
    toLocal.multFull(ia->_line.getPosition(), pos);
    toLocal.mult(ia->_line.getDirection(), dir);
    // Written directly and not through setLine, since _maxDist stays in the starting line's units
    // and must not change with the frame.
    ia->_line.setValue(pos, dir);
    ia->scale(dir.length());
    return Continue;
}

// Restores the saved values instead of transforming back, which adds no rounding error and also
// works for a matrix without an inverse.
Action::ResultE IntersectAction::transformLeave(NodeCore*, Action* action)
{
    auto* ia = static_cast<IntersectAction*>(action);
    if(!ia->_frames.empty())
    {
        ia->_line        = ia->_frames.back().line;
        ia->_scaleFactor = ia->_frames.back().scaleFactor;
        ia->_frames.pop_back();
    }
    return Continue;
}

// Tests the node's volume first, so a line that misses it costs no triangle tests. Every triangle
// is then tried, because they come in no order of distance; setHit sorts out the nearest.
Action::ResultE IntersectAction::geometryEnter(NodeCore* core, Action* action)
{
    auto*       ia   = static_cast<IntersectAction*>(action);
    auto*       geo  = static_cast<Geometry*>(core);
    Node* const node = ia->getActNode();
    const Line& line = ia->_line;
    if(!line.intersect(node->getVolume()))
        return Skip;
    bool nonFinite = false;
    for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it)
    {
        const Pnt3f p0 = it.getPosition(0), p1 = it.getPosition(1), p2 = it.getPosition(2);
        if(!isFinite(p0) || !isFinite(p1) || !isFinite(p2))
        {
            nonFinite = true;
            continue;
        }
        Real32 t;
        Vec3f  normal;
        if(line.intersect(p0, p1, p2, t, &normal))
            ia->setHit(t, node, it.getIndex(), normal);
    }
    // Reported after the loop, so that many bad triangles give a single message.
    if(nonFinite)
        warnOncePer(geo, "IntersectAction: the Geometry of the node " + describeForLog(node) +
                             " has non-finite positions; their triangles are not picked.");
    return Continue;
}

Action::ResultE IntersectAction::switchEnter(NodeCore* core, Action* action)
{
    auto*       ia   = static_cast<IntersectAction*>(action);
    Node* const node = ia->getActNode();
    // Called before the loop and whatever the choice is, so that a switch with no child selected
    // passes on an empty list and not all its children.
    ia->useNodeList();
    for(UInt32 i = 0; i < node->getNChildren(); ++i)
    {
        if(core->isChildInVolume(i))
            ia->addNode(node->getChild(i));
    }
    return Continue;
}

// Walks the visited root within this functor. leaveVisit is called even when enterVisit refuses,
// and the mask is popped after the walk so that later nodes see the old one. Only Quit is passed
// on: any other result of the subtree must not affect this node's own children.
Action::ResultE IntersectAction::visitSubTreeEnter(NodeCore* core, Action* action)
{
    auto* ia      = static_cast<IntersectAction*>(action);
    auto* visitor = static_cast<VisitSubTree*>(core);
    Node* root    = visitor->getSubTreeRoot();
    if(!ia->enterVisit(visitor, root))
    {
        ia->leaveVisit();
        return Continue;
    }

    // The subtree is entered in place, in this node's frame, under the combined mask.
    ia->pushTravMask();
    ia->setTravMask(visitor->combineTravMask(ia->getTravMask()));
    const ResultE result = ia->recurse(root);
    ia->popTravMask();
    ia->leaveVisit();
    return result == Quit ? Quit : Continue;
}

} // namespace OSG
