#pragma once
// The selection plug-in's interface, found by the main window by dynamic_cast from IPlugin.

#include "ConfigFileLocation.h"
#include "VyrExport.h"

#include <memory>

class QWidget;
class IOSGViewer;
class IOSGModel;

namespace HI {
class InputMapper;
}

class VYR_INTERFACE IPickmark
{
public:
    // Creates the selection handler for a viewer and its model and an input mapper for it, bound
    // to the render-view widget; null (logged) when that fails. `location` is not read.
    virtual HI::InputMapper* createInputMapper(QWidget* renderView, IOSGViewer* viewer,
                                               std::shared_ptr<IOSGModel> model, ConfigFileLocation location) = 0;
    // Drops every scene model the selection handlers hold (called at shutdown).
    virtual void releaseModels() = 0;
    virtual ~IPickmark() = default;
};
