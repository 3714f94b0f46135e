/*
 * Supplies the box parameters and the makeBox() call to the base class, which decides when the
 * node is made and hung. The setters only store values, so they count only until the base has made
 * the node.
 */
#include "GeometryCreateSimpleBox.h"

#include "ExecuteCommand.h"
#include "Logger.h"
#include "OSGSimpleGeometry.h"

namespace MODCMD {

GeometryCreateSimpleBox::GeometryCreateSimpleBox()
{
    setText(QObject::tr("Create Simple Box"));
}

// Goes through the setters so that the list gets the same length check as in a later setSizes()
// call. Virtual calls made in a constructor run this class's versions, not those of a derived
// class.
GeometryCreateSimpleBox::GeometryCreateSimpleBox(OSG::NodeRecPtr parent, std::vector<float> sizes, OSG::UInt16 hor,
                                                 OSG::UInt16 ver, OSG::UInt16 depth)
{
    setText(QObject::tr("Create Simple Box"));
    setParent(std::move(parent));
    setSizes(std::move(sizes));
    setHor(hor);
    setVer(ver);
    setDepth(depth);
}

void GeometryCreateSimpleBox::setSizes(std::vector<float> sizes)
{
    // Two values, such as 1 and 2, are refused and the old sizes stay; of four values the fourth
    // is ignored.
    if (sizes.size() < 3) {
        VLOG_WARN << "GeometryCreateSimpleBox::setSizes: " << sizes.size() << " value(s) given, 3 needed.";
        setParametersValid(false);
        return;
    }
    m_x = sizes[0];
    m_y = sizes[1];
    m_z = sizes[2];
    // Lifts an earlier refusal, so a good list after a short one makes the command usable again.
    setParametersValid(true);
}

void GeometryCreateSimpleBox::setHor(OSG::UInt16 hor)
{
    m_hor = hor;
}

void GeometryCreateSimpleBox::setVer(OSG::UInt16 ver)
{
    m_ver = ver;
}

void GeometryCreateSimpleBox::setDepth(OSG::UInt16 depth)
{
    m_depth = depth;
}

OSG::NodeTransitPtr GeometryCreateSimpleBox::makeNode() const
{
    return OSG::makeBox(m_x, m_y, m_z, m_hor, m_ver, m_depth);
}

const char* GeometryCreateSimpleBox::className() const
{
    return "GeometryCreateSimpleBox";
}

bool executeGeometryCreateSimpleBox(IOSGModel* model, OSG::NodeRecPtr parent, std::vector<float> sizes, OSG::UInt16 hor,
                                    OSG::UInt16 ver, OSG::UInt16 depth)
{
    return executeNew<GeometryCreateSimpleBox>(model, "executeGeometryCreateSimpleBox", std::move(parent),
                                               std::move(sizes), hor, ver, depth);
}

} // namespace MODCMD
