#pragma once
// The primitive command (see GeometryCreateSimple) for a torus around z with `sides` steps around its tube and `rings` along it (makeTorus).

#include "GeometryCreateSimple.h"

class IOSGModel;

namespace MODCMD {

class GeometryCreateSimpleTorus : public GeometryCreateSimple
{
public:
    GeometryCreateSimpleTorus();
    GeometryCreateSimpleTorus(OSG::NodeRecPtr parent, OSG::Real32 innerRadius, OSG::Real32 outerRadius,
                              OSG::UInt16 sides, OSG::UInt16 rings);

    virtual void setRadii(OSG::Real32 innerRadius, OSG::Real32 outerRadius);
    virtual void setSides(OSG::UInt16 sides);
    virtual void setRings(OSG::UInt16 rings);

protected:
    OSG::NodeTransitPtr makeNode() const override;
    const char* className() const override;

private:
    OSG::Real32 m_innerRadius = 0;
    OSG::Real32 m_outerRadius = 0;
    OSG::UInt16 m_sides = 0;
    OSG::UInt16 m_rings = 0;
};

bool executeGeometryCreateSimpleTorus(IOSGModel* model, OSG::NodeRecPtr parent, OSG::Real32 innerRadius,
                                      OSG::Real32 outerRadius, OSG::UInt16 sides, OSG::UInt16 rings);

} // namespace MODCMD
