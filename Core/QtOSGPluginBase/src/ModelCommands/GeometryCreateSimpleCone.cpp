/*
 * Supplies the cone parameters and the makeCone() call to the base class. The flags arrive as a
 * list, whose length decides through setParametersValid() whether the base calls makeNode() at
 * all.
 */
#include "GeometryCreateSimpleCone.h"

#include "ExecuteCommand.h"
#include "Logger.h"
#include "OSGSimpleGeometry.h"

namespace MODCMD {

GeometryCreateSimpleCone::GeometryCreateSimpleCone()
{
    setText(QObject::tr("Create Geometry"));
}

// The parent goes to the base class and the rest into this class's fields; a flags list that is
// too short does not stop construction but makes prepare() fail later.
GeometryCreateSimpleCone::GeometryCreateSimpleCone(OSG::NodeRecPtr parent, OSG::Real32 height, OSG::Real32 botRadius,
                                                   OSG::UInt16 sides, std::vector<bool> flags)
{
    setText(QObject::tr("Create Geometry"));
    setParent(std::move(parent));
    setHeight(height);
    setBotRadius(botRadius);
    setSides(sides);
    setFlags(std::move(flags));
}

void GeometryCreateSimpleCone::setHeight(OSG::Real32 height)
{
    m_height = height;
}

void GeometryCreateSimpleCone::setBotRadius(OSG::Real32 botRadius)
{
    m_botRadius = botRadius;
}

void GeometryCreateSimpleCone::setSides(OSG::UInt16 sides)
{
    m_sides = sides;
}

void GeometryCreateSimpleCone::setFlags(std::vector<bool> flags)
{
    // Checked before any access, because indexing a vector past its end is undefined; with one
    // value both flags keep their old state.
    if (flags.size() < 2) {
        VLOG_WARN << "GeometryCreateSimpleCone::setFlags: " << flags.size() << " value(s) given, 2 needed.";
        setParametersValid(false);
        return;
    }
    // The order in the list matters: true, false gives the side without the bottom.
    m_doSide = flags[0];
    m_doBottom = flags[1];
    // A complete list also cancels the refusal left by an earlier short one.
    setParametersValid(true);
}

OSG::NodeTransitPtr GeometryCreateSimpleCone::makeNode() const
{
    return OSG::makeCone(m_height, m_botRadius, m_sides, m_doSide, m_doBottom);
}

const char* GeometryCreateSimpleCone::className() const
{
    return "GeometryCreateSimpleCone";
}

bool executeGeometryCreateSimpleCone(IOSGModel* model, OSG::NodeRecPtr parent, OSG::Real32 height,
                                     OSG::Real32 botRadius, OSG::UInt16 sides, std::vector<bool> flags)
{
    return executeNew<GeometryCreateSimpleCone>(model, "executeGeometryCreateSimpleCone", std::move(parent), height,
                                                botRadius, sides, std::move(flags));
}

} // namespace MODCMD
