/*
 * Supplies the cylinder parameters and the makeCylinder() call to the base class. Height, radius
 * and sides are stored unchecked; only the flags list can mark the command as unusable before the
 * maker runs.
 */
#include "GeometryCreateSimpleCylinder.h"

#include "ExecuteCommand.h"
#include "Logger.h"
#include "OSGSimpleGeometry.h"

namespace MODCMD {

GeometryCreateSimpleCylinder::GeometryCreateSimpleCylinder()
{
    setText(QObject::tr("Create Simple Cylinder"));
}

// Uses the setters, so a short flags list is logged here already, while the refusal itself comes
// when the base class prepares the command.
GeometryCreateSimpleCylinder::GeometryCreateSimpleCylinder(OSG::NodeRecPtr parent, OSG::Real32 height,
                                                           OSG::Real32 radius, OSG::UInt16 sides,
                                                           std::vector<bool> flags)
{
    setText(QObject::tr("Create Simple Cylinder"));
    setParent(std::move(parent));
    setHeight(height);
    setRadius(radius);
    setSides(sides);
    setFlags(std::move(flags));
}

void GeometryCreateSimpleCylinder::setHeight(OSG::Real32 height)
{
    m_height = height;
}

void GeometryCreateSimpleCylinder::setSides(OSG::UInt16 sides)
{
    m_sides = sides;
}

void GeometryCreateSimpleCylinder::setRadius(OSG::Real32 radius)
{
    m_radius = radius;
}

void GeometryCreateSimpleCylinder::setFlags(std::vector<bool> flags)
{
    // The test stands before the first assignment, so a list of two values does not change
    // m_doSide and m_doTop and leave m_doBottom behind.
    if (flags.size() < 3) {
        VLOG_WARN << "GeometryCreateSimpleCylinder::setFlags: " << flags.size() << " value(s) given, 3 needed.";
        setParametersValid(false);
        return;
    }
    // The list runs side, top, bottom: true, false, true gives a cylinder that is open at the top.
    m_doSide = flags[0];
    m_doTop = flags[1];
    m_doBottom = flags[2];
    // Needed because a short list given earlier leaves the command marked as refused until a full
    // one arrives.
    setParametersValid(true);
}

OSG::NodeTransitPtr GeometryCreateSimpleCylinder::makeNode() const
{
    return OSG::makeCylinder(m_height, m_radius, m_sides, m_doSide, m_doTop, m_doBottom);
}

const char* GeometryCreateSimpleCylinder::className() const
{
    return "GeometryCreateSimpleCylinder";
}

bool executeGeometryCreateSimpleCylinder(IOSGModel* model, OSG::NodeRecPtr parent, OSG::Real32 height,
                                         OSG::Real32 radius, OSG::UInt16 sides, std::vector<bool> flags)
{
    return executeNew<GeometryCreateSimpleCylinder>(model, "executeGeometryCreateSimpleCylinder", std::move(parent),
                                                    height, radius, sides, std::move(flags));
}

} // namespace MODCMD
