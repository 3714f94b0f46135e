/*
 * Supplies the radius and depth of a sphere and the makeSphere() call to the base class, which
 * runs it once while preparing the command.
 */
#include "GeometryCreateSimpleSphere.h"

#include "ExecuteCommand.h"
#include "OSGSimpleGeometry.h"

namespace MODCMD {

GeometryCreateSimpleSphere::GeometryCreateSimpleSphere()
{
    setText(QObject::tr("Create Simple Sphere"));
}

GeometryCreateSimpleSphere::GeometryCreateSimpleSphere(OSG::NodeRecPtr parent, OSG::Real32 radius, OSG::UInt16 depth)
{
    setText(QObject::tr("Create Simple Sphere"));
    setParent(std::move(parent));
    setRadius(radius);
    setDepth(depth);
}

void GeometryCreateSimpleSphere::setRadius(OSG::Real32 radius)
{
    m_radius = radius;
}

void GeometryCreateSimpleSphere::setDepth(OSG::UInt16 depth)
{
    m_depth = depth;
}

OSG::NodeTransitPtr GeometryCreateSimpleSphere::makeNode() const
{
    // The order is the reverse of the constructor's: radius 2 and depth 3 become makeSphere(3, 2).
    // Both are numbers that convert silently, so the compiler may not report a swap.
    return OSG::makeSphere(m_depth, m_radius);
}

const char* GeometryCreateSimpleSphere::className() const
{
    return "GeometryCreateSimpleSphere";
}

bool executeGeometryCreateSimpleSphere(IOSGModel* model, OSG::NodeRecPtr parent, OSG::Real32 radius, OSG::UInt16 depth)
{
    return executeNew<GeometryCreateSimpleSphere>(model, "executeGeometryCreateSimpleSphere", std::move(parent), radius,
                                                  depth);
}

} // namespace MODCMD
