#pragma once
// The primitive command (see GeometryCreateSimple) for a box with `hor`, `ver` and `depth` cells along x, y and z (makeBox); the sizes list holds x, y and z.

#include "GeometryCreateSimple.h"

#include <vector>

class IOSGModel;

namespace MODCMD {

class GeometryCreateSimpleBox : public GeometryCreateSimple
{
public:
    GeometryCreateSimpleBox();
    GeometryCreateSimpleBox(OSG::NodeRecPtr parent, std::vector<float> sizes, OSG::UInt16 hor, OSG::UInt16 ver,
                            OSG::UInt16 depth);

    // Reads the first 3 values; a shorter list changes nothing and makes the command refuse to run (logged).
    virtual void setSizes(std::vector<float> sizes);
    virtual void setHor(OSG::UInt16 hor);
    virtual void setVer(OSG::UInt16 ver);
    virtual void setDepth(OSG::UInt16 depth);

protected:
    OSG::NodeTransitPtr makeNode() const override;
    const char* className() const override;

private:
    OSG::Real32 m_x = 0;
    OSG::Real32 m_y = 0;
    OSG::Real32 m_z = 0;
    OSG::UInt16 m_hor = 0;
    OSG::UInt16 m_ver = 0;
    OSG::UInt16 m_depth = 0;
};

bool executeGeometryCreateSimpleBox(IOSGModel* model, OSG::NodeRecPtr parent, std::vector<float> sizes, OSG::UInt16 hor,
                                    OSG::UInt16 ver, OSG::UInt16 depth);

} // namespace MODCMD
