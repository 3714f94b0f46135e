/*
 * Colours the scene through a stage that reads a one-row colour-map texture and a value range.
 * Construction settles the shader path, builds stage and texture, creates the panel and finally
 * applies a default range and map. Later changes arrive as pipeline events, which are split into a
 * range part and a map part, each checked before it reaches the stage or the texture. The texture
 * keeps one image for its whole life; choosing another map refills that image.
 */
#include "RenderPipelineColorMapping.h"

#include "ColorMap.h"
#include "EventWebServer.h"
#include "IKernel.h"
#include "Logger.h"

#include "OSGImage.h"
#include "OSGThread.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalBlocker>

#include <cmath>
#include <new>

RenderPipelineColorMapping::RenderPipelineColorMapping(IKernel* kernel, OSG::NodeRecPtr sceneRoot,
                                                       OSG::CameraRecPtr camera, OSG::BackgroundRecPtr background)
    : QObject(nullptr)
    , RenderPipeline(kernel, sceneRoot, camera, background, "RenderPipelineColorMapping")
{
    // The order matters: build copies the shader path into the stage, and the reset at the end
    // needs the stage, the texture image and the spin boxes to exist.
    initSettings();
    build();
    createSettingsWidget();
    resetColorMapping();
}

RenderPipelineColorMapping::RenderPipelineColorMapping(IKernel* kernel, OSG::NodeRecPtr sceneRoot,
                                                       OSG::CameraRecPtr camera, OSG::BackgroundRecPtr background,
                                                       const Settings& settings)
    : QObject(nullptr)
    , RenderPipeline(kernel, sceneRoot, camera, background, "RenderPipelineColorMapping")
    , m_settings(settings.getShaderPath())
{
    // The path comes from the caller here; initSettings would overwrite it with the default
    // folder.
    build();
    createSettingsWidget();
    resetColorMapping();
}

RenderPipelineColorMapping::~RenderPipelineColorMapping()
{
    m_attributeNames.clear();
    m_colorMapTexture = nullptr;
    m_stage = nullptr;
}

void RenderPipelineColorMapping::initSettings()
{
    m_settings.setShaderPath(shaderFolder());
    // Without a kernel or a data folder the export path is relative, so it depends on the working
    // directory.
    if (m_kernel && !m_kernel->getApplicationDataDirectory().empty())
        m_exportFolder = m_kernel->getApplicationDataDirectory() + "/exports";
    else
        m_exportFolder = "exports";
}

void RenderPipelineColorMapping::setRenderTarget(OSG::FrameBufferObject* target)
{
    setStageTarget(m_stage, target);
}

OSG::FrameBufferObjectRecPtr RenderPipelineColorMapping::getRenderTarget()
{
    return stageTarget(m_stage);
}

void RenderPipelineColorMapping::registerRenderBuffer(std::string name, OSG::FieldContainerRecPtr buffer)
{
    // Both base interfaces declare this function, and the base class's version overrides only one
    // of them. Without this forwarder the other would stay pure virtual and the class could not be
    // instantiated.
    RenderPipeline::registerRenderBuffer(std::move(name), std::move(buffer));
}

bool RenderPipelineColorMapping::build()
{
    // The base constructor has already made a visiting node; this makes a fresh one before the
    // root is put above it. The result is only returned at the end, so stage and texture are
    // created even without a scene.
    const bool visits = RenderPipeline::build();

    m_stage = OSG::ColorMappingStage::create();
    if (!m_stage)
        return false;
    m_colorMapTexture = OSG::TextureObjChunk::create();
    if (!m_colorMapTexture)
        return false;
    // A white placeholder until the first colour map is applied.
    OSG::ImageRecPtr image = OSG::Image::create();
    if (!image)
        return false;
    // 128 bytes of 255 make 32 opaque white RGBA texels in a single row.
    const std::vector<OSG::UInt8> white(32 * 4, 255);
    image->set(OSG::Image::OSG_RGBA_PF, 32, 1, 1, 1, 1, 0.0, white.data());
    // applyColorMap later fetches this same image from the texture and refills it, so without it
    // no map could be applied.
    m_colorMapTexture->setImage(image);
    m_stage->setShaderPath(m_settings.getShaderPath());
    m_stage->setColorMapTexture(m_colorMapTexture);

    makeRoot(m_stage);
    m_exportRequested = false;
    return visits;
}

void RenderPipelineColorMapping::applyColorMappingRange(const ColorMappingEvent& event)
{
    const float span = event.max() - event.min();
    // The range -1 to 1 has span 2 and gives 0.5; swapped ends give 0.5 too, because the sign is
    // dropped. Equal ends divide by zero and give infinity, and a tiny span such as 1e-40 gives
    // 1e40, beyond what a float holds. Both are caught by the check below, as is a NaN end.
    const float invSpan = float(1.0 / std::fabs(double(span)));
    // Equal (or all but equal) ends leave nothing to map over; an infinite inverse span would
    // reach the shader.
    if (!std::isfinite(invSpan)) {
        VLOG_WARN << "RenderPipelineColorMapping::applyColorMappingRange: Refusing the range " << event.min() << " to "
                  << event.max() << ": its ends are equal.";
        return;
    }
    if (m_stage) {
        // With banding off, or with a count of zero or less, the stage keeps its former number of
        // bands.
        const int bands = event.banding() ? event.numBands() : 0;
        m_stage->setColorMappingMin(event.min());
        m_stage->setInvColorMappingSpan(invSpan);
        m_stage->setColorMappingBanding(event.banding());
        if (bands > 0)
            m_stage->setColorMappingNumBands(bands);
    }
    for (auto [box, value] : {std::make_pair(m_minBox, event.min()), std::make_pair(m_maxBox, event.max())}) {
        if (box) {
            // Setting a value would otherwise emit a change signal while the other box may still
            // show its old end, announcing a range nobody chose.
            const QSignalBlocker quiet(box);
            box->setValue(double(value));
        }
    }
    OSG::commitChanges();
}

void RenderPipelineColorMapping::applyColorMap(const ColorMappingEvent& event)
{
    const int index = event.colorMap();
    // The negative test comes first, because a negative index cast to an unsigned type would
    // become a huge number.
    if (index < 0 || std::size_t(index) >= Util::colorMapTables.size()) {
        VLOG_WARN << "RenderPipelineColorMapping::applyColorMap: There is no colour map " << index << ".";
        return;
    }
    OSG::Image* image = m_colorMapTexture ? m_colorMapTexture->getImage() : nullptr;
    if (!image)
        return;
    const auto& table = Util::colorMapTables[std::size_t(index)];
    // The image becomes as wide as the table is long. The cast to bytes only satisfies the
    // parameter type; the data is read as four floats per texel, so each table entry must be
    // exactly that.
    image->set(OSG::Image::OSG_RGBA_PF, int(table.size()), 1, 1, 1, 1, 0.0,
               reinterpret_cast<const OSG::UInt8*>(table.data()), OSG::Image::OSG_FLOAT32_IMAGEDATA);
    m_colorMapTexture->setMinFilter(GL_NEAREST);
    // Nearest filtering returns table colours unblended, and clamping keeps a coordinate past one
    // end from wrapping round to the colours of the other.
    m_colorMapTexture->setMagFilter(GL_NEAREST);
    m_colorMapTexture->setWrapS(GL_CLAMP);
    m_colorMapTexture->setWrapT(GL_CLAMP);
    OSG::commitChanges();
}

void RenderPipelineColorMapping::resetColorMapping()
{
    // Both halves are called directly, so the event flags that handlePipelineEvent tests play no
    // part here.
    applyColorMappingRange(ColorMappingEvent(-1.0f, 1.0f, false, 0));
    applyColorMap(ColorMappingEvent(12));
}

void RenderPipelineColorMapping::handlePipelineEvent(Event* event)
{
    if (!event || event->type != EventType::Pipeline)
        return;
    // The type is all that is checked before this cast, so a sender of a pipeline event to this
    // class must pass a ColorMappingEvent.
    const auto& mapping = *static_cast<const ColorMappingEvent*>(event);
    if (mapping.applyRange())
        applyColorMappingRange(mapping);
    if (mapping.applyColorMap())
        applyColorMap(mapping);
}

bool RenderPipelineColorMapping::event(QEvent* e)
{
    if (e->type() == EventWebServer::Type) {
        VLOG_INFO << "RenderPipeline: Got event. " << static_cast<EventWebServer*>(e)->getText().toStdString();
        // Returning true tells Qt the event was handled, so it does not reach the QObject default.
        return true;
    }
    return QObject::event(e);
}

IRenderPipeline* createRenderPipelineColorMapping(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                                                  OSG::BackgroundRecPtr background)
{
    // If memory for the object runs out this yields null instead of throwing, which the render
    // manager logs as a factory that made no pipeline. Exceptions thrown inside the constructor
    // still pass through.
    return new (std::nothrow) RenderPipelineColorMapping(kernel, sceneRoot, camera, background);
}
