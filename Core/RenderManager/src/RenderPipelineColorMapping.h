#pragma once
// The pipeline of render mode "COLOR_MAPPING": the scene coloured by one component of a chosen
// vertex attribute through one of the eighteen built-in colour maps, between a lower and an upper
// value, optionally in bands. Pipeline events (type 256) and the settings panel set range, bands
// and map; the panel also chooses attribute and component, the stage's passes, and exports what
// was rendered (points streamed to a web-server plug-in, a point geometry for a LAS writer, or
// three TIF images).

#include "ColorMappingEvent.h"
#include "IRenderPipelineColorMapping.h"
#include "RenderPipeline.h"

#include "OSGColorMappingStage.h"
#include "OSGTextureObjChunk.h"

#include <QObject>

#include <string>
#include <vector>

class IWebServerPlugin;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QTimer;

namespace OSG {
class Image;
}

class RenderPipelineColorMapping : public QObject, public RenderPipeline, public IRenderPipelineColorMapping
{
    Q_OBJECT
    Q_INTERFACES(IRenderPipelineColorMapping)

public:
    // The folder of the stage's shader files.
    class Settings : public RenderPipeline::RenderPipelineSettings
    {
    public:
        Settings()
            : m_shaderPath(".")
        {}
        explicit Settings(std::string shaderPath)
            : m_shaderPath(std::move(shaderPath))
        {}
        virtual void setShaderPath(const std::string& shaderPath) { m_shaderPath = shaderPath; }
        virtual const std::string& getShaderPath() const { return m_shaderPath; }

    private:
        std::string m_shaderPath;
    };

    // The shader folder next to the application's folder.
    RenderPipelineColorMapping(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                               OSG::BackgroundRecPtr background);
    // The shader folder of the given settings.
    RenderPipelineColorMapping(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                               OSG::BackgroundRecPtr background, const Settings& settings);
    ~RenderPipelineColorMapping() override;

    void setRenderTarget(OSG::FrameBufferObject* target) override;
    OSG::FrameBufferObjectRecPtr getRenderTarget() override;
    // A ColorMappingEvent applies its range, then its colour map; other types are ignored.
    void handlePipelineEvent(Event* event) override;
    void registerRenderBuffer(std::string name, OSG::FieldContainerRecPtr buffer) override;
    // Puts the stage, with its colour-map texture, above the visiting node; reports the result of
    // the base's build.
    bool build() override;

    // Minimum, inverse span and banding from the event; the spin boxes show the range without
    // reacting to it. Equal ends (no span to map over) are refused and logged.
    void applyColorMappingRange(const ColorMappingEvent& event);
    // The event's built-in map into the colour-map texture; an index outside the maps is refused
    // and logged.
    void applyColorMap(const ColorMappingEvent& event);
    // Range -1 to 1 without bands, colour map 12.
    void resetColorMapping();

    void exportData() override;
    void start() override;
    void setExportRequested(bool requested) override { m_exportRequested = requested; }
    bool isExportRequested() const override { return m_exportRequested; }

    // The folder the LAS and TIF exports write into, created when missing; by default "exports"
    // in the application-data folder.
    void setExportFolder(const std::string& folder) { m_exportFolder = folder; }
    const std::string& getExportFolder() const { return m_exportFolder; }

    const Settings& getSettings() const { return m_settings; }
    OSG::ColorMappingStage* getStage() const { return m_stage; }
    OSG::TextureObjChunk* getColorMapTexture() const { return m_colorMapTexture; }
    QTimer* getStreamTimer() const { return m_streamTimer; }

    // Web-server events are logged with their text; every other event is Qt's.
    bool event(QEvent* e) override;

public slots:
    void setUpdateGBuffer(int updateGBuffer);
    void doColorMappingPass(int doColorMappingPass);
    void doFinalRenderingPass(int doFinalRenderingPass);
    // Serves a pending stream-export request (each tick of the stream timer, and the "Export stream"
    // button, which also starts the timer).
    void setExportStream();
    void setExportLAS();
    void setExportTIF();
    void selectColorMappedAttribute(int attribute) override;
    void selectColorMappedComponent(int component) override;
    void minMaxValuesChanged();

protected:
    virtual void initSettings();
    // The settings panel (attribute, range, passes, exports) and the stream timer.
    virtual void createSettingsWidget();

private:
    // The stage's images of one frame, checked for the layout the exports read.
    struct ReadBackImages
    {
        OSG::Image* positions = nullptr;
        OSG::Image* scene = nullptr;
        OSG::Image* attribute = nullptr;
    };

    void logPassSwitch(const char* what, int state);
    // The web-server plug-in's default instance; null, with "No webserver!" logged, without one.
    IWebServerPlugin* webServer();
    // Renders one frame of the default model's view with read-back on and returns its images;
    // false (logged) when there is no such frame or the images are not what a frame leaves.
    bool renderWithReadBack(ReadBackImages& images);
    void requestRepaint();
    // The export folder, created when missing; empty (logged) when it cannot be made.
    std::string exportFolder();
    // A frame's images and the folder to write them into; false (logged) without either.
    bool renderForFiles(ReadBackImages& images, std::string& folder);

    QDoubleSpinBox* m_minBox = nullptr;
    QDoubleSpinBox* m_maxBox = nullptr;
    QCheckBox* m_updateGBufferBox = nullptr;
    QCheckBox* m_colorMappingPassBox = nullptr;
    QCheckBox* m_finalPassBox = nullptr;
    OSG::ColorMappingStageUnrecPtr m_stage;
    Settings m_settings;
    OSG::TextureObjChunkRecPtr m_colorMapTexture;
    QTimer* m_streamTimer = nullptr;
    bool m_exportRequested = false;
    QComboBox* m_attributeBox = nullptr;
    std::vector<std::string> m_attributeNames;
    QComboBox* m_componentBox = nullptr;
    std::string m_exportFolder;
};

IRenderPipeline* createRenderPipelineColorMapping(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                                                  OSG::BackgroundRecPtr background);
