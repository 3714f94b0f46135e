/*
 * Runs an intersect action over a subtree and reads its hit, converting the normal from the hit
 * node's frame on request.
 */
#include "OSGULinePicking.h"

#include "OSGIntersectAction.h"

namespace OSGU {

bool intersectLine(OSG::Pnt3f& hitPoint, OSG::Line& line, OSG::NodeRecPtr root, OSG::Vec3f* hitNormal)
{
    if (!root)
        return false;
    OSG::IntersectActionRefPtr action(OSG::IntersectAction::create());
    // The limit of 1e30 leaves the search distance practically unbounded; the line must be set
    // before apply.
    action->setLine(line, 1e30f);
    action->apply(root);
    if (!action->didHit())
        return false;
    hitPoint = action->getHitPoint();
    if (hitNormal) {
        OSG::Matrix toRoot;
        root->getToWorld().inverse(toRoot);
        if (OSG::Node* hitNode = action->getHitObject())
            toRoot.mult(hitNode->getToWorld());
        toRoot.mult(action->getHitNormal(), *hitNormal);
    }
    return true;
}

} // namespace OSGU
