/*
 * Supplies the torus parameters and the makeTorus() call to the base class. There is no list to
 * check here, so a refusal comes from a missing parent or from the maker returning null.
 */
#include "GeometryCreateSimpleTorus.h"

#include "ExecuteCommand.h"
#include "OSGSimpleGeometry.h"

namespace MODCMD {

GeometryCreateSimpleTorus::GeometryCreateSimpleTorus()
{
    setText(QObject::tr("Create Simple Torus"));
}

GeometryCreateSimpleTorus::GeometryCreateSimpleTorus(OSG::NodeRecPtr parent, OSG::Real32 innerRadius,
                                                     OSG::Real32 outerRadius, OSG::UInt16 sides, OSG::UInt16 rings)
{
    setText(QObject::tr("Create Simple Torus"));
    setParent(std::move(parent));
    setRadii(innerRadius, outerRadius);
    setSides(sides);
    setRings(rings);
}

// Stores the radii as given, without comparing them; both have the same type, so the compiler
// cannot notice swapped arguments.
void GeometryCreateSimpleTorus::setRadii(OSG::Real32 innerRadius, OSG::Real32 outerRadius)
{
    m_innerRadius = innerRadius;
    m_outerRadius = outerRadius;
}

void GeometryCreateSimpleTorus::setSides(OSG::UInt16 sides)
{
    m_sides = sides;
}

void GeometryCreateSimpleTorus::setRings(OSG::UInt16 rings)
{
    m_rings = rings;
}

OSG::NodeTransitPtr GeometryCreateSimpleTorus::makeNode() const
{
    // Radii 1 and 3 with 8 sides and 16 rings are passed as makeTorus(1, 3, 8, 16), the same order
    // as in the constructor.
    return OSG::makeTorus(m_innerRadius, m_outerRadius, m_sides, m_rings);
}

const char* GeometryCreateSimpleTorus::className() const
{
    return "GeometryCreateSimpleTorus";
}

bool executeGeometryCreateSimpleTorus(IOSGModel* model, OSG::NodeRecPtr parent, OSG::Real32 innerRadius,
                                      OSG::Real32 outerRadius, OSG::UInt16 sides, OSG::UInt16 rings)
{
    return executeNew<GeometryCreateSimpleTorus>(model, "executeGeometryCreateSimpleTorus", std::move(parent),
                                                 innerRadius, outerRadius, sides, rings);
}

} // namespace MODCMD
