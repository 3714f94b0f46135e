// The colour-mapping pipeline's exports of what its stage rendered: the covered pixels streamed as
// points to a web-server plug-in, a point geometry handed to a LAS writer plug-in, and the three
// float images written as TIF files. Every export renders one frame with read-back first and
// leaves out the pixels where no geometry was drawn (position w of 1), and logs what it wrote and
// where, or why it wrote nothing.

#include "RenderPipelineColorMapping.h"

#include "EventSystem.h"
#include "IFileIO.h"
#include "IKernel.h"
#include "IOSGModel.h"
#include "IWebServerPlugin.h"
#include "Logger.h"
#include "ModelEvent.h"
#include "ModelRegistry.h"
#include "RenderManager.h"

#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGImage.h"
#include "OSGImageFileHandler.h"
#include "OSGNode.h"

#include <QTimer>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Read-back stays on only while an export runs: a stage left reading back copies its buffers
// every frame.
class ReadBackGuard
{
public:
    // The stage is dereferenced at once, so it must not be null; renderWithReadBack tests m_stage
    // before it makes the guard.
    explicit ReadBackGuard(OSG::ColorMappingStage* stage)
        : m_stage(stage)
    {
        m_stage->setEnableReadBack(true);
    }
    ~ReadBackGuard() { m_stage->setEnableReadBack(false); }
    ReadBackGuard(const ReadBackGuard&) = delete;
    ReadBackGuard& operator=(const ReadBackGuard&) = delete;

private:
    OSG::ColorMappingStage* m_stage;
};

OSG::Image* imageOf(OSG::TextureObjChunk* texture)
{
    return texture ? texture->getImage() : nullptr;
}

// Whether the image holds float pixels of the format at the size, with its data.
bool isFloatImage(const OSG::Image* image, OSG::UInt32 pixelFormat, OSG::Int32 width, OSG::Int32 height)
{
    // The null test comes first because the later ones read through the pointer. Together they
    // permit the raw float walk of forEachCoveredPixel: 4 floats a pixel for RGBA, 3 for RGB.
    return image && image->getData() && image->getPixelFormat() == pixelFormat
           && image->getDataType() == OSG::Image::OSG_FLOAT32_IMAGEDATA && image->getWidth() == width
           && image->getHeight() == height;
}

// Calls `point` with the position and colour of every pixel where geometry was drawn.
template <class PointFunction>
void forEachCoveredPixel(const OSG::Image* positions, const OSG::Image* scene, PointFunction point)
{
    // Precondition: both images passed isFloatImage at one size, positions as RGBA and scene as
    // RGB. Nothing is checked again here.
    const auto* position = reinterpret_cast<const float*>(positions->getData());
    const auto* colour = reinterpret_cast<const float*>(scene->getData());
    // Widened before multiplying, since the product can pass the 32-bit range: 50000 x 50000 is
    // 2.5 billion, above 2147483647.
    const std::size_t pixels = std::size_t(positions->getWidth()) * std::size_t(positions->getHeight());
    // Both pointers advance for skipped pixels too, which keeps position and colour on the same
    // pixel: at i = 10 they stand at floats 40 and 30.
    for (std::size_t i = 0; i < pixels; ++i, position += 4, colour += 3) {
        if (position[3] != 1.0f)
            point(position, colour);
    }
}

} // namespace

void RenderPipelineColorMapping::start()
{
    if (m_streamTimer)
        m_streamTimer->start();
}

// Reached from the stream button and from the ticks of m_streamTimer. Without a pending request it
// returns at once, so an idle tick costs no frame.
void RenderPipelineColorMapping::setExportStream()
{
    if (!m_exportRequested)
        return;
    exportData();
    // Cleared whether or not exportData sent something, so a failed export is not tried again on
    // the next tick but needs a new request.
    m_exportRequested = false;
}

// Finds the default model and dispatches through the event system that model names. It returns no
// result: renderWithReadBack judges by the images afterwards.
void RenderPipelineColorMapping::requestRepaint()
{
    ModelRegistry* registry = m_kernel ? m_kernel->getModelRegistry() : nullptr;
    std::shared_ptr<IOSGModel> model;
    if (registry)
        model = std::dynamic_pointer_cast<IOSGModel>(registry->findModel(ModelRegistry::defaultModelId()));
    EventSystem* events = model ? model->getEventSystem() : nullptr;
    if (!events) {
        VLOG_ERROR << "RenderPipelineColorMapping: No default scene model with an event system to render the export.";
        return;
    }
    // Kind 5 makes the model's render view draw a frame inside the dispatch.
    ModelEvent repaint = ModelEvent::initKind5();
    repaint.setModelId(model->getId());
    events->dispatch(repaint);
}

// The pointers it hands out still belong to the stage's textures, so callers use them right away
// and do not release them. After a false return they must not be read.
bool RenderPipelineColorMapping::renderWithReadBack(ReadBackImages& images)
{
    if (!m_stage) {
        VLOG_ERROR << "RenderPipelineColorMapping: No stage to export from.";
        return false;
    }
    {
        // The inner block ends read-back as soon as the frame is drawn. That is late enough,
        // because the dispatch draws before it returns and nothing has to be waited for.
        const ReadBackGuard readBack(m_stage);
        requestRepaint();
    }
    images.positions = imageOf(m_stage->getPositionsGBufferTexture());
    images.scene = imageOf(m_stage->getSceneTexture());
    images.attribute = imageOf(m_stage->getColorMappedAttributeGBufferTexture());
    // The positions image sets the size the other two must match. Without it the size is 0 x 0,
    // which the test below refuses; the test for zero also stops empty images that would agree
    // with one another.
    const OSG::Int32 width = images.positions ? images.positions->getWidth() : 0;
    const OSG::Int32 height = images.positions ? images.positions->getHeight() : 0;
    // A frame of another view (or none) leaves images of another size, or none.
    if (width <= 0 || height <= 0 || !isFloatImage(images.positions, OSG::Image::OSG_RGBA_PF, width, height)
        || !isFloatImage(images.scene, OSG::Image::OSG_RGB_PF, width, height)
        || !isFloatImage(images.attribute, OSG::Image::OSG_RGB_PF, width, height)) {
        VLOG_ERROR << "RenderPipelineColorMapping: The stage holds no rendered frame to export.";
        return false;
    }
    return true;
}

IWebServerPlugin* RenderPipelineColorMapping::webServer()
{
    PluginFactory* factory = m_kernel ? m_kernel->getPluginFactory() : nullptr;
    IWebServerPlugin* server = RenderManager::findWebServerPlugin(factory, webServerPluginClassId(), true);
    if (!server)
        VLOG_ERROR << "No webserver!";
    return server;
}

// The server is looked up before the frame is drawn, so without one no rendering is spent. With no
// covered pixel an empty payload is still sent and 0 points are logged.
void RenderPipelineColorMapping::exportData()
{
    IWebServerPlugin* server = webServer();
    if (!server)
        return;
    ReadBackImages images;
    if (!renderWithReadBack(images))
        return;

    std::string payload;
    forEachCoveredPixel(images.positions, images.scene, [&payload](const float* position, const float* colour) {
        // One record is the position's x, y, z and then the three colour floats, in the machine's
        // byte order, 24 bytes with 4-byte floats and no header or separator; w is left out. Three
        // points make 72 bytes.
        char record[6 * sizeof(float)];
        std::memcpy(record, position, 3 * sizeof(float));
        std::memcpy(record + 3 * sizeof(float), colour, 3 * sizeof(float));
        payload.append(record, sizeof(record));
    });
    server->sendData(payload);
    VLOG_INFO << "RenderPipelineColorMapping::exportData: " << payload.size() / (6 * sizeof(float)) << " points ("
              << payload.size() << " bytes) sent to the web server.";
}

std::string RenderPipelineColorMapping::exportFolder()
{
    std::error_code error;
    // The return value is false for a folder that already exists, so success is judged by the
    // error code and the directory test instead.
    std::filesystem::create_directories(m_exportFolder, error);
    if (error || !std::filesystem::is_directory(m_exportFolder)) {
        VLOG_ERROR << "RenderPipelineColorMapping: Cannot create the export folder " << m_exportFolder << ": "
                   << error.message();
        return std::string();
    }
    return m_exportFolder;
}

// Shared start of both file exports. The folder is made after the frame has passed its checks, so
// a failed render creates none.
bool RenderPipelineColorMapping::renderForFiles(ReadBackImages& images, std::string& folder)
{
    if (!renderWithReadBack(images))
        return false;
    folder = exportFolder();
    return !folder.empty();
}

void RenderPipelineColorMapping::setExportLAS()
{
    // The writer is sought first, so without one for LAS no frame is drawn and no folder is made.
    const std::list<IWriter<OSG::NodeRecPtr>*> writers =
        IFileIO::collectWriters(m_kernel ? m_kernel->getPluginFactory() : nullptr);
    IWriter<OSG::NodeRecPtr>* writer = IFileIO::findForSuffix(writers, "las");
    if (!writer) {
        VLOG_ERROR << "No Las Writer";
        return;
    }
    ReadBackImages images;
    std::string folder;
    if (!renderForFiles(images, folder))
        return;

    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    OSG::GeoColor3fPropertyRecPtr colours = OSG::GeoColor3fProperty::create();
    forEachCoveredPixel(images.positions, images.scene, [&](const float* position, const float* colour) {
        positions->push_back(OSG::Pnt3f(position[0], position[1], position[2]));
        colours->push_back(OSG::Color3f(colour[0], colour[1], colour[2]));
    });
    OSG::GeoUInt8PropertyRecPtr types = OSG::GeoUInt8Property::create();
    // One primitive covers the whole cloud: with 1000 covered pixels the types hold a single
    // GL_POINTS and the lengths a single 1000.
    types->push_back(GL_POINTS);
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    lengths->push_back(OSG::UInt32(positions->size()));
    OSG::GeometryRecPtr geometry = OSG::Geometry::create();
    geometry->setTypes(types);
    geometry->setLengths(lengths);
    geometry->setPositions(positions);
    geometry->setColors(colours);
    OSG::NodeRecPtr node = OSG::Node::create();
    node->setCore(geometry);

    const std::string path = folder + "/exportViewport.las";
    if (!writer->write(node, path))
        VLOG_ERROR << "RenderPipelineColorMapping::setExportLAS: Writing " << path << " failed.";
    else
        VLOG_INFO << "RenderPipelineColorMapping::setExportLAS: " << positions->size() << " points written to " << path;
}

void RenderPipelineColorMapping::setExportTIF()
{
    ReadBackImages images;
    std::string folder;
    if (!renderForFiles(images, folder))
        return;
    const std::pair<OSG::Image*, const char*> files[] = {{images.positions, "/positionsTex.tif"},
                                                         {images.attribute, "/colorMappedAttribTex.tif"},
                                                         {images.scene, "/sceneTex.tif"}};
    for (const auto& [image, name] : files) {
        const std::string path = folder + name;
        // A failed write is logged and the loop goes on, so the remaining images are still tried.
        if (!OSG::ImageFileHandler::the()->write(image, path.c_str()))
            VLOG_ERROR << "RenderPipelineColorMapping::setExportTIF: Writing " << path << " failed.";
        else
            VLOG_INFO << "RenderPipelineColorMapping::setExportTIF: " << image->getWidth() << " x "
                      << image->getHeight() << " image written to " << path;
    }
}
