#pragma once
// What a component outside the colour-mapping pipeline (a web-server plug-in) uses of it: the
// attribute and component to map, the stream timer and stream-export requests.

#include "OSGFieldContainer.h"
#include "VyrExport.h"

#include <QObject>

#include <string>

class VYR_INTERFACE IRenderPipelineColorMapping
{
public:
    virtual ~IRenderPipelineColorMapping() = default;
    virtual void selectColorMappedAttribute(int index) = 0;
    virtual void selectColorMappedComponent(int index) = 0;
    // Sends the visible points with their colours to the web server.
    virtual void exportData() = 0;
    // Starts the timer that serves export requests.
    virtual void start() = 0;
    virtual void setExportRequested(bool requested) = 0;
    virtual bool isExportRequested() const = 0;
    virtual void registerRenderBuffer(std::string name, OSG::FieldContainerRecPtr buffer) = 0;
};

// A Qt meta-cast by the interface's name reaches it.
Q_DECLARE_INTERFACE(IRenderPipelineColorMapping, "IRenderPipelineColorMapping")
