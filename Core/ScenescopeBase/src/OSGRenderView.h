#pragma once
// The OpenGL widget in which a viewer shows its scene model: an OpenSG passive window with its
// viewports, camera, headlight, tools light and a small graph that visits the model's nodes,
// drawn through the viewer's render pipelines on a redraw timer. It turns the widget's Qt events
// into events of the kernel's event system and follows the model events of its own model.

#include "EventHandler.h"
#include "IOSGRenderWindow.h"
#include "SetOfNodes.h"
#include "ViewerOptions.h"

#include "CameraEditorWidget.h"
#include "CoordinateSystemOverlay.h"
#include "FrameTimer.h"
#include "OSGUScreenshot.h"

#include "OSGChunkMaterial.h"
#include "OSGDirectionalLight.h"
#include "OSGIntersectAction.h"
#include "OSGNavigator.h"
#include "OSGPassiveBackground.h"
#include "OSGRenderAction.h"
#include "OSGSimpleStage.h"
#include "OSGSimpleStatisticsForeground.h"
#include "OSGStereoBufferViewport.h"
#include "OSGTransform.h"
#include "OSGViewport.h"
#include "OSGVisitSubTree.h"

#include <QDialog>
#include <QGLWidget>
#include <QPointer>

#include <memory>

class CommandFactory;
class IKernel;
class IOSGViewer;
class QCheckBox;
class QComboBox;

class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QTimer;

class OSGRenderView : public QGLWidget, public EventHandler, public IOSGRenderWindow
{
    Q_OBJECT

public:
    // Traversal mask of the tools branch's front layer, drawn after a depth clear.
    static constexpr OSG::UInt32 FrontLayerMask = 0x80000000u;
    // The selection highlight's groups: everything but the front layer.
    static constexpr OSG::UInt32 HighlightMask = 0x7fffffffu;
    static constexpr int DefaultRedrawInterval = 40;
    // Quad-buffer stereo through a projection surface in front of the tracked user; reached only
    // through setStereoMode, after the settings file's stereo modes.
    static constexpr int StereoQuadBufferProjection = 4;
    // The largest side of a screenshot, in pixels.
    static constexpr OSG::UInt32 MaxScreenshotSide = 32768;

    OSGRenderView(IOSGViewer* viewer, IKernel* kernel, CommandFactory* commandFactory, PipelineList* renderPipelines,
                  QWidget* parent, const std::string& name, bool pipelinesEnabled, bool indirectRendering,
                  int stereoMode, const ClusterSettings& clusterSettings);
    ~OSGRenderView() override;

    // --- IOSGRenderWindow
    bool handleEvent(Event& event) override;
    OSG::Navigator* getNavigator() override { return m_navigator; }
    void setNavigator(OSG::Navigator* navigator) override { m_navigator = navigator; }
    OSG::Viewport* getViewport() override { return m_port; }
    OSG::Line& calcViewRay(OSG::Line& line, int x, int y) override;
    void mapToGlobal(int& x, int& y, int& width, int& height) override;
    void setBackgroundColor(const OSG::Color3f& color) override;
    void setBackground(OSG::BackgroundRecPtr background) override;
    bool refreshNode(OSG::NodeRecPtr node) override;
    bool requestRedraw() override;
    bool showNode(OSG::NodeRecPtr node) override;
    bool hideNode(OSG::NodeRecPtr node) override;
    bool showWireframe() override;
    bool hideWireframe() override;
    bool showStatistics() override;
    bool hideStatistics() override;
    void setRedrawTimerActive(bool active) override;
    OSG::Matrix getTrackingMatrix() override;
    void trackingHook1() override {}
    void trackingHook2() override {}
    void setRenderCallback(Callback) override {}
    void setStereoMode(int mode) override;
    void setUserMatrix(const OSG::Matrix& matrix) override;
    void setModel(std::shared_ptr<IOSGModel> model) override;
    std::shared_ptr<IOSGModel> getModel() override { return m_model; }
    void refreshFromModel() override;
    void updateStereoSettings() override;
    void setPreRenderCallback(Callback callback) override { m_preRenderCallback = std::move(callback); }
    void setPostRenderCallback(Callback callback) override { m_postRenderCallback = std::move(callback); }
    PipelineList* getRenderPipelines() override { return m_renderPipelines; }
    QWidget* getSettingsPanel() override;
    void installRenderPipeline(IRenderPipeline* pipeline, bool replaceAll) override;
    void addRenderPipeline(IRenderPipeline* pipeline) override;
    void selectRenderPipeline(std::string name) override;
    void setCamera(OSG::CameraRecPtr camera) override;
    OSG::CameraRecPtr getCamera() override { return m_camera; }
    const std::string& getName() override { return EventHandler::getName(); }
    bool isHeadlightOn() override { return m_headlightOn; }
    void setHeadlightCheckBox(bool on) override;
    OSG::NodeRecPtr getRenderRoot() override;
    OSG::NodeRecPtr getStageNode() override { return m_stageNode; }
    void setRenderTarget(OSG::FrameBufferObject* target) override;
    OSG::WindowRecPtr getWindow() override { return m_window; }

    // --- the view's own operations
    virtual void renderHook1() {}
    virtual void renderHook2() {}
    virtual void renderHook3() {}
    virtual void renderHook4() {}
    virtual void renderViewHook() {}
    virtual void setCoordinateSystemVisible(bool visible) { m_coordinateSystemVisible = visible; }
    bool isCoordinateSystemVisible() const { return m_coordinateSystemVisible; }
    virtual void showSelectedNodesBoundingBoxes();
    virtual void hideSelectedNodesBoundingBoxes();
    virtual void showSelectedNodesOverlay();
    virtual void hideSelectedNodesOverlay();
    virtual void refreshSelectionHighlight();
    virtual void hideSelectionHighlight();
    // The pick of the view ray through window pixel (x, y) in the node (the model's "SCENE" node
    // when null); the caller reads the hit from the action.
    virtual OSG::IntersectActionRefPtr calcIntersect(int x, int y, OSG::NodeRecPtr node);
    virtual void removeAllRenderPipelines();

    // Captures the view's scene at width x height pixels (a larger side is scaled down to
    // MaxScreenshotSide) into a new RGB image stored in `image`, told to `progress` as the share of
    // finished tiles. False, logged, without window or render action, for a zero size (no image is
    // made) or without frame-buffer objects (the image is made but stays empty).
    bool takeScreenshot(OSG::Window* window, OSG::RenderAction* renderAction, OSG::UInt32 width, OSG::UInt32 height,
                        OSG::ImageRecPtr& image, OSGU::Screenshot::Progress* progress = nullptr);
    // The tiling behind takeScreenshot, into an image of the full size: the view's frame painted
    // into an off-screen buffer through a tile camera, tile by tile. The view's camera, render
    // target, gizmo, background tiling, stereo mode and size are as before when it returns.
    bool renderTiles(OSG::Window* window, OSG::RenderAction* renderAction, OSG::UInt32 width, OSG::UInt32 height,
                     OSG::Image* image, OSGU::Screenshot::Progress* progress = nullptr);

    int getHighlightMode() const { return m_highlightMode; }
    int getStereoMode() const { return m_stereoMode; }
    OSG::RenderAction* getRenderAction() const { return m_renderAction; }
    OSG::FrameBufferObject* getRenderTarget() const { return m_renderTarget; }
    bool isStatisticsShown() const { return m_statisticsShown; }
    bool isRedrawTimerActive() const;
    int getRedrawTimerInterval() const;
    const SetOfNodes& getSelectionCopy() const { return m_selection; }
    OSG::Background* getViewBackground() const { return m_background; }
    OSG::SimpleStatisticsForeground* getStatisticsForeground() const { return m_statistics; }
    CoordinateSystemOverlay& getCoordinateSystemOverlay() { return m_coordinateSystemOverlay; }
    OSG::Node* getInternalRoot() const { return m_root; }
    // Whether the model events of the view's model reached it completely (construction found one).
    bool hasModel() const { return m_model != nullptr; }

public slots:
    void updateScene();
    void screenshot();
    void switchRenderer();
    void update();
    void setFrameTimeNumFramesToAverage(int numFramesToAverage);
    void setMeasureFrameTime(int state);
    void setUseHeadlight(int state);
    void updateFrameTimeUI();
    void setRedrawTimerInterval(int milliseconds);
    void setCameraFOV(double fov) override;
    void setCameraNear(double nearPlane) override;
    void setCameraFar(double farPlane) override;
    void setCameraHorizontalSize(double horizontalSize) override;
    void setCameraVerticalSize(double verticalSize) override;
    void setCameraType(std::string cameraType) override;
    void setCameraTypeWrapper(QString cameraType);
    void switchHighlightMode(int index);
    void coordinateSystemOverlayChanged(int index);
    void coordinateSystemSizeChanged(double coordSystemSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

    virtual void createSettingsPanel();
    // Whether the widget's OpenGL format has left and right buffers for quad-buffer stereo.
    virtual bool hasStereoBuffers() const;

private:
    static QGLFormat glFormat(int stereoMode, bool indirectRendering);
    bool buildScene();
    void createStatistics();
    void createMaterials();
    void applyOptions();
    void renderPort(OSG::Viewport* port);
    void releaseStereoPorts();
    void followCameraWithStereoEyes();
    void writeBack(const char* key, double value, double defaultValue);
    OSG::NodeRecPtr findHighlightGroup(const char* name) const;
    OSG::NodeTransitPtr makeBoundingBoxNode(OSG::Node* node);

    IOSGViewer* m_viewer;
    IKernel* m_kernel;
    CommandFactory* m_commandFactory;
    PipelineList* m_renderPipelines;
    bool m_pipelinesEnabled;
    bool m_constructing = true;
    bool m_glInitialized = false;
    bool m_firstFrameDrawn = false;

    OSG::WindowRecPtr m_window;
    OSG::ViewportRecPtr m_port;
    OSG::ViewportRecPtr m_sideBySidePort;
    OSG::StereoBufferViewportRecPtr m_leftEyePort;
    OSG::StereoBufferViewportRecPtr m_rightEyePort;
    // The eye cameras of the current stereo mode, decorating m_camera; null without stereo.
    OSG::CameraRecPtr m_leftEyeCamera;
    OSG::CameraRecPtr m_rightEyeCamera;
    OSG::NodeRecPtr m_root;
    OSG::DirectionalLightRecPtr m_headlight;
    OSG::NodeRecPtr m_headlightNode;
    OSG::DirectionalLightRecPtr m_toolsLight;
    OSG::NodeRecPtr m_toolsLightNode;
    OSG::VisitSubTreeRecPtr m_sceneVisit;
    OSG::NodeRecPtr m_sceneVisitNode;
    OSG::VisitSubTreeRecPtr m_toolsVisit;
    OSG::NodeRecPtr m_toolsVisitNode;
    OSG::SimpleStageRecPtr m_stage;
    OSG::NodeRecPtr m_stageNode;
    OSG::NodeRecPtr m_userNode;
    OSG::TransformRecPtr m_userTransform;
    QTimer* m_redrawTimer = nullptr;
    OSG::Navigator* m_navigator = nullptr;
    OSG::CameraRecPtr m_camera;
    int m_stereoMode = STEREO_NONE;
    std::shared_ptr<IOSGModel> m_model;
    SetOfNodes m_selection;
    Callback m_preRenderCallback;
    Callback m_postRenderCallback;
    OSG::RenderActionRefPtr m_renderAction;

    // The render-settings panel and its controls.
    QPointer<QDialog> m_settingsPanel;
    QCheckBox* m_measureFrameTimeCheckBox = nullptr;
    QLineEdit* m_frameTimeEdit = nullptr;
    QLineEdit* m_fpsEdit = nullptr;
    QSpinBox* m_framesToAverageSpinBox = nullptr;
    QSpinBox* m_redrawIntervalSpinBox = nullptr;
    QCheckBox* m_headlightCheckBox = nullptr;
    QComboBox* m_coordinateSystemComboBox = nullptr;
    QDoubleSpinBox* m_coordinateSystemSizeSpinBox = nullptr;
    QComboBox* m_highlightModeComboBox = nullptr;
    QComboBox* m_renderModeComboBox = nullptr;
    QWidget* m_pipelineSettingsContainer = nullptr;
    QPointer<CameraEditorWidget> m_cameraEditor;
    QComboBox* m_cameraTypeComboBox = nullptr;
    QDoubleSpinBox* m_fovSpinBox = nullptr;
    QDoubleSpinBox* m_nearSpinBox = nullptr;
    QDoubleSpinBox* m_farSpinBox = nullptr;
    QDoubleSpinBox* m_horizontalSizeSpinBox = nullptr;
    QDoubleSpinBox* m_verticalSizeSpinBox = nullptr;

    OSG::SimpleStatisticsForegroundRecPtr m_statistics;
    bool m_statisticsShown = false;
    bool m_measureFrameTime = false;
    Util::FrameTimer m_frameTimer;
    Util::FrameTimer::CallbackHandle m_frameTimerCallback;
    bool m_frameTimerCallbackSet = false;
    bool m_headlightOn = true;
    OSG::BackgroundRecPtr m_background;
    OSG::BackgroundRecPtr m_toolsBackground;
    OSG::PassiveBackgroundRecPtr m_passiveBackground;
    OSG::FrameBufferObjectRecPtr m_renderTarget;
    CoordinateSystemOverlay m_coordinateSystemOverlay;
    bool m_coordinateSystemVisible = true;
    int m_highlightMode = 1;
    OSG::ChunkMaterialRecPtr m_highlightMaterial;
    OSG::ChunkMaterialRecPtr m_overlayMaterial;
};
