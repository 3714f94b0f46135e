/*
 * Walks what is reachable from the given roots and, for the geometries in it, either releases
 * their drawing buffers or adds up their size.
 */
#include "OSGDrawnCopies.h"

#include "OSGGeometry.h"
#include "OSGGeometryGL.h"
#include "OSGNode.h"
#include "OSGReachableSize.h"

#include <unordered_set>

namespace OSG
{

void releaseDrawnCopies(const std::vector<const FieldContainer*>& roots)
{
    const std::vector<const FieldContainer*>        reached = getReachable(roots);
    const std::unordered_set<const FieldContainer*> part(reached.begin(), reached.end());
    for(const FieldContainer* fc : reached)
    {
        const auto* geo = dynamic_cast<const Geometry*>(fc);
        if(geo == nullptr)
            continue;
        // A node outside the part may still be drawn.
        bool onlyInPart = true;
        // A geometry without parents skips the loop and is released.
        for(UInt32 i = 0; i < geo->getNParents() && onlyInPart; ++i)
            onlyInPart = part.count(geo->getParentNode(i)) != 0;
        if(onlyInPart)
            geometryGLReleased(geo);
    }
}

// Geometries shared with nodes outside the part count here too, so the sum can exceed what
// releaseDrawnCopies lets go.
SizeT getDrawnCopyBytes(const std::vector<const FieldContainer*>& roots)
{
    SizeT bytes = 0;
    for(const FieldContainer* fc : getReachable(roots))
    {
        if(const auto* geo = dynamic_cast<const Geometry*>(fc))
            bytes += getGeometryGLBytes(geo);
    }
    return bytes;
}

} // namespace OSG
