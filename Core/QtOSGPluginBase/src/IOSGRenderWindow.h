#pragma once
// A viewer's render view as other parts of the system drive it. The viewer plug-in implements it and
// hands it out through IOSGViewer::getRenderWindow; its type identity is shared across libraries
// (VYR_INTERFACE).

#include "VyrExport.h"

#include "OSGCamera.h"

class VYR_INTERFACE IOSGRenderWindow
{
public:
    virtual ~IOSGRenderWindow() = default;

    // The camera the view renders with now; null when it has none.
    virtual OSG::CameraRecPtr getCamera() = 0;
};
