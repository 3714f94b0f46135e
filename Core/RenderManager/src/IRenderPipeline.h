#pragma once
// A named render pipeline: a small node chain whose root carries a render stage and visits a
// scene under the pipeline's own traversal mask. The render manager hands pipelines out through
// this interface; the viewer and the scene tree drive them through it and destroy them through
// its virtual destructor, which gives the traversal mask back.

#include "Event.h"
#include "VyrExport.h"

#include "OSGBackground.h"
#include "OSGBaseTypes.h"
#include "OSGCamera.h"
#include "OSGFieldContainer.h"
#include "OSGFrameBufferObject.h"
#include "OSGNode.h"

#include <functional>
#include <string>

class QWidget;

class VYR_INTERFACE IRenderPipeline
{
public:
    virtual ~IRenderPipeline() = default;

    // The text becomes the pipeline's name and is shown on its name label.
    virtual void setInfoText(const std::string& text) = 0;
    virtual const std::string& getName() const = 0;
    // The node that carries the pipeline's stage; null when nothing was built.
    virtual OSG::NodeRecPtr getRoot() = 0;
    // The node whose subtree the pipeline renders (visited in place, never re-parented).
    virtual void setSceneRoot(OSG::NodeRecPtr sceneRoot) = 0;
    // Owned by the pipeline; null when it has none.
    virtual QWidget* getSettingsWidget() = 0;
    virtual void setCamera(OSG::CameraRecPtr camera) = 0;
    virtual OSG::CameraRecPtr getCamera() = 0;
    virtual void setBackground(OSG::BackgroundRecPtr background) = 0;
    virtual OSG::BackgroundRecPtr getBackground() = 0;
    // The frame-buffer object the stage renders into; null for the window.
    virtual void setRenderTarget(OSG::FrameBufferObject* target) = 0;
    virtual OSG::FrameBufferObjectRecPtr getRenderTarget() = 0;
    // An event of the pipeline type (256) that the render view passes on to its pipelines.
    virtual void handlePipelineEvent(Event* event) = 0;
    // Named buffers of the pipeline; a null buffer removes the name.
    virtual void registerRenderBuffer(std::string name, OSG::FieldContainerRecPtr buffer) = 0;
    virtual OSG::FieldContainerRecPtr getRenderBuffer(std::string name) = 0;
    virtual void setMarked(bool marked) = 0;
    virtual void printRenderBuffers() = 0;
    // The mask the scene is visited with, and the function that gives it back to the render
    // manager when the pipeline no longer holds it (an empty function keeps the one held).
    virtual void setTraversalMask(OSG::UInt32 mask, std::function<void(unsigned int)> release) = 0;
    virtual OSG::UInt32 getTraversalMask() const = 0;
};
