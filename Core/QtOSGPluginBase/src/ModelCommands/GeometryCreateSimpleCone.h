#pragma once
// The primitive command (see GeometryCreateSimple) for a cone along y (makeCone); the flags list holds doSide and doBottom.

#include "GeometryCreateSimple.h"

#include <vector>

class IOSGModel;

namespace MODCMD {

class GeometryCreateSimpleCone : public GeometryCreateSimple
{
public:
    GeometryCreateSimpleCone();
    GeometryCreateSimpleCone(OSG::NodeRecPtr parent, OSG::Real32 height, OSG::Real32 botRadius, OSG::UInt16 sides,
                             std::vector<bool> flags);

    virtual void setHeight(OSG::Real32 height);
    virtual void setBotRadius(OSG::Real32 botRadius);
    virtual void setSides(OSG::UInt16 sides);
    // Reads the first 2 values; a shorter list changes nothing and makes the command refuse to run (logged).
    virtual void setFlags(std::vector<bool> flags);

protected:
    OSG::NodeTransitPtr makeNode() const override;
    const char* className() const override;

private:
    OSG::Real32 m_height = 0;
    OSG::Real32 m_botRadius = 0;
    OSG::UInt16 m_sides = 0;
    bool m_doSide = false;
    bool m_doBottom = false;
};

bool executeGeometryCreateSimpleCone(IOSGModel* model, OSG::NodeRecPtr parent, OSG::Real32 height,
                                     OSG::Real32 botRadius, OSG::UInt16 sides, std::vector<bool> flags);

} // namespace MODCMD
