/*
 * Gives access to a node's core when that is a transform.
 */
#include "OSGUTransformNodeHelpers.h"

namespace OSGU {

OSG::TransformRecPtr getTransformCore(OSG::NodeRecPtr node)
{
    return node ? dynamic_cast<OSG::Transform*>(node->getCore()) : nullptr;
}

} // namespace OSGU
