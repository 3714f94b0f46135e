#pragma once
// What every render pipeline shares: the kernel, the scene references, the node that visits the
// scene root under the pipeline's traversal mask, the name and its label, the settings widget,
// the traversal mask with the function that gives it back, and a registry of named buffers.
// A concrete pipeline puts its stage above the visiting node in its own build.

#include "IRenderPipeline.h"
#include "IRenderPipelineSettings.h"

#include "OSGStage.h"
#include "OSGVisitSubTree.h"

#include <QPointer>
#include <QWidget>

#include <map>

class IKernel;
class QLabel;

class RenderPipeline : public IRenderPipeline
{
public:
    class RenderPipelineSettings : public IRenderPipelineSettings
    {};

    // Named "RenderPipeline", without a scene: builds nothing.
    RenderPipeline();
    // Stores the arguments, then runs this class's build (also while a subclass is constructed).
    RenderPipeline(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                   OSG::BackgroundRecPtr background, std::string name);
    // Deletes the settings widget and gives the traversal mask back.
    ~RenderPipeline() override;
    RenderPipeline(const RenderPipeline&) = delete;
    RenderPipeline& operator=(const RenderPipeline&) = delete;

    void setInfoText(const std::string& text) override;
    const std::string& getName() const override { return m_name; }
    OSG::NodeRecPtr getRoot() override { return m_root; }
    void setSceneRoot(OSG::NodeRecPtr sceneRoot) override;
    QWidget* getSettingsWidget() override { return m_settingsWidget; }
    void setCamera(OSG::CameraRecPtr camera) override { m_camera = camera; }
    OSG::CameraRecPtr getCamera() override { return m_camera; }
    void setBackground(OSG::BackgroundRecPtr background) override { m_background = background; }
    OSG::BackgroundRecPtr getBackground() override { return m_background; }
    void registerRenderBuffer(std::string name, OSG::FieldContainerRecPtr buffer) override;
    OSG::FieldContainerRecPtr getRenderBuffer(std::string name) override;
    void setMarked(bool marked) override { m_marked = marked; }
    void printRenderBuffers() override;
    void setTraversalMask(OSG::UInt32 mask, std::function<void(unsigned int)> release) override;
    OSG::UInt32 getTraversalMask() const override { return m_traversalMask; }

    // Makes the node that visits the scene root (replacing an earlier one); false without a scene
    // root or when it cannot be made.
    virtual bool build();

    bool isMarked() const { return m_marked; }
    // The node below the stage that visits the scene root; null before a build with a scene.
    OSG::Node* getVisitingNode() const { return m_visitingNode; }

protected:
    // A new root node carrying the stage, above the visiting node when there is one.
    void makeRoot(OSG::NodeCore* stage);
    // The shader folder beside the program's folder ("." standing in without a kernel).
    std::string shaderFolder() const;
    // The render target of a stage that may not exist.
    static void setStageTarget(OSG::Stage* stage, OSG::FrameBufferObject* target);
    static OSG::FrameBufferObjectRecPtr stageTarget(OSG::Stage* stage);

    IKernel* m_kernel = nullptr;
    OSG::NodeRecPtr m_root;
    OSG::NodeRecPtr m_sceneRoot;
    OSG::NodeRecPtr m_visitingNode;
    OSG::VisitSubTreeRecPtr m_visitingCore;
    OSG::CameraRecPtr m_camera;
    OSG::BackgroundRecPtr m_background;
    // Owned by the pipeline; a view that shows it in its panel may delete it first, with the panel.
    QPointer<QWidget> m_settingsWidget;
    // Owned by the layout that holds it; a label nobody took is deleted with the pipeline.
    QPointer<QLabel> m_nameLabel;

private:
    std::map<std::string, OSG::FieldContainerRecPtr> m_renderBuffers;
    bool m_marked = false;
    std::string m_name;
    OSG::UInt32 m_traversalMask = 0;
    std::function<void(unsigned int)> m_release;
};
