#pragma once
// The primitive command (see GeometryCreateSimple) for a cylinder along y (makeCylinder); the flags list holds doSide, doTop and doBottom.

#include "GeometryCreateSimple.h"

#include <vector>

class IOSGModel;

namespace MODCMD {

class GeometryCreateSimpleCylinder : public GeometryCreateSimple
{
public:
    GeometryCreateSimpleCylinder();
    GeometryCreateSimpleCylinder(OSG::NodeRecPtr parent, OSG::Real32 height, OSG::Real32 radius, OSG::UInt16 sides,
                                 std::vector<bool> flags);

    virtual void setHeight(OSG::Real32 height);
    virtual void setSides(OSG::UInt16 sides);
    virtual void setRadius(OSG::Real32 radius);
    // Reads the first 3 values; a shorter list changes nothing and makes the command refuse to run (logged).
    virtual void setFlags(std::vector<bool> flags);

protected:
    OSG::NodeTransitPtr makeNode() const override;
    const char* className() const override;

private:
    OSG::Real32 m_height = 0;
    OSG::Real32 m_radius = 0;
    OSG::UInt16 m_sides = 0;
    bool m_doSide = false;
    bool m_doTop = false;
    bool m_doBottom = false;
};

bool executeGeometryCreateSimpleCylinder(IOSGModel* model, OSG::NodeRecPtr parent, OSG::Real32 height,
                                         OSG::Real32 radius, OSG::UInt16 sides, std::vector<bool> flags);

} // namespace MODCMD
