/*
 * Supplies the plane parameters and the makePlane() call to the base class. It never calls
 * setParametersValid(), so the base's default of true stands and the maker alone decides whether
 * the values give a shape.
 */
#include "GeometryCreateSimplePlane.h"

#include "ExecuteCommand.h"
#include "OSGSimpleGeometry.h"

namespace MODCMD {

GeometryCreateSimplePlane::GeometryCreateSimplePlane()
{
    setText(QObject::tr("Create Geometry"));
}

GeometryCreateSimplePlane::GeometryCreateSimplePlane(OSG::NodeRecPtr parent, OSG::Real32 xSize, OSG::Real32 ySize,
                                                     OSG::UInt16 hor, OSG::UInt16 ver)
{
    setText(QObject::tr("Create Simple Plane"));
    setParent(std::move(parent));
    setSize(xSize, ySize);
    setHor(hor);
    setVer(ver);
}

// Takes both sizes at once, so one call replaces the whole extent.
void GeometryCreateSimplePlane::setSize(OSG::Real32 xSize, OSG::Real32 ySize)
{
    m_xSize = xSize;
    m_ySize = ySize;
}

void GeometryCreateSimplePlane::setHor(OSG::UInt16 hor)
{
    m_hor = hor;
}

void GeometryCreateSimplePlane::setVer(OSG::UInt16 ver)
{
    m_ver = ver;
}

OSG::NodeTransitPtr GeometryCreateSimplePlane::makeNode() const
{
    // Sizes 4 and 2 with hor 4 and ver 2 give cells of 1 by 1; raising hor to 8 halves their width
    // and leaves the outer size as it is.
    return OSG::makePlane(m_xSize, m_ySize, m_hor, m_ver);
}

const char* GeometryCreateSimplePlane::className() const
{
    return "GeometryCreateSimplePlane";
}

bool executeGeometryCreateSimplePlane(IOSGModel* model, OSG::NodeRecPtr parent, OSG::Real32 xSize, OSG::Real32 ySize,
                                      OSG::UInt16 hor, OSG::UInt16 ver)
{
    return executeNew<GeometryCreateSimplePlane>(model, "executeGeometryCreateSimplePlane", std::move(parent), xSize,
                                                 ySize, hor, ver);
}

} // namespace MODCMD
