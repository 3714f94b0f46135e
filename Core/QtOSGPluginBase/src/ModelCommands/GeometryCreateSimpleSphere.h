#pragma once
// The primitive command (see GeometryCreateSimple) for an icosphere split `depth` times (makeSphere, which takes the depth first).

#include "GeometryCreateSimple.h"

class IOSGModel;

namespace MODCMD {

class GeometryCreateSimpleSphere : public GeometryCreateSimple
{
public:
    GeometryCreateSimpleSphere();
    GeometryCreateSimpleSphere(OSG::NodeRecPtr parent, OSG::Real32 radius, OSG::UInt16 depth);

    virtual void setRadius(OSG::Real32 radius);
    virtual void setDepth(OSG::UInt16 depth);

protected:
    OSG::NodeTransitPtr makeNode() const override;
    const char* className() const override;

private:
    OSG::Real32 m_radius = 0;
    OSG::UInt16 m_depth = 0;
};

bool executeGeometryCreateSimpleSphere(IOSGModel* model, OSG::NodeRecPtr parent, OSG::Real32 radius, OSG::UInt16 depth);

} // namespace MODCMD
