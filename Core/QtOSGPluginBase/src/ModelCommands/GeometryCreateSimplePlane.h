#pragma once
// The primitive command (see GeometryCreateSimple) for a rectangle in the z = 0 plane with `hor` x `ver` cells (makePlane).

#include "GeometryCreateSimple.h"

class IOSGModel;

namespace MODCMD {

class GeometryCreateSimplePlane : public GeometryCreateSimple
{
public:
    GeometryCreateSimplePlane();
    GeometryCreateSimplePlane(OSG::NodeRecPtr parent, OSG::Real32 xSize, OSG::Real32 ySize, OSG::UInt16 hor,
                              OSG::UInt16 ver);

    virtual void setSize(OSG::Real32 xSize, OSG::Real32 ySize);
    virtual void setHor(OSG::UInt16 hor);
    virtual void setVer(OSG::UInt16 ver);

protected:
    OSG::NodeTransitPtr makeNode() const override;
    const char* className() const override;

private:
    OSG::Real32 m_xSize = 0;
    OSG::Real32 m_ySize = 0;
    OSG::UInt16 m_hor = 0;
    OSG::UInt16 m_ver = 0;
};

bool executeGeometryCreateSimplePlane(IOSGModel* model, OSG::NodeRecPtr parent, OSG::Real32 xSize, OSG::Real32 ySize,
                                      OSG::UInt16 hor, OSG::UInt16 ver);

} // namespace MODCMD
