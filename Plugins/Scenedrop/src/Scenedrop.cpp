/*
 * Offers scene-graph writing to the host as a plug-in. The write method hands the node to
 * writeScene, which calls the scene-file handler and turns exceptions into a log line and false.
 * Callers therefore see a failure as a false result, with a closing log line added by write
 * itself.
 */
#include "Scenedrop.h"

#include "Logger.h"
#include "OSGSceneFileHandler.h"
#include "PluginCreate.h"
#include "SceneFileFilter.h"

#include <exception>

namespace {

// d4411f94-a40a-41af-a2c5-3994a60e11f1
const boost::uuids::uuid scenedropId = {
    {0xd4, 0x41, 0x1f, 0x94, 0xa4, 0x0a, 0x41, 0xaf, 0xa2, 0xc5, 0x39, 0x94, 0xa6, 0x0e, 0x11, 0xf1}};

// These strings stand above the registration because objects of one source file are initialised in
// order of definition, and its constructor reads them.
const std::string name = "OSGWriterPlugin";
const std::string description = "OSGWriter";
const std::string author = "Vyr developers";

PluginRegistration registration(name, &scenedropId, &createPlugin<Scenedrop, &registration>, description, author, 1,
                                true, 10000, nullptr);

bool writeScene(OSG::Node* node, const std::string& path)
{
    try {
        return OSG::SceneFileHandler::the()->write(node, path.c_str(), false);
    } catch (const std::exception& e) {
        VLOG_ERROR << "Writing '" << path << "' failed: " << e.what();
    } catch (...) {
        VLOG_ERROR << "Writing '" << path << "' failed.";
    }
    // Reached only after a caught exception.
    return false;
}

} // namespace

Scenedrop::Scenedrop(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
    : Plugin(registration, kernel, info)
{}

Scenedrop::~Scenedrop() = default;

std::string Scenedrop::getFilter()
{
    return sceneFileFilter(OSG::SceneFileType::OSG_WRITE_SUPPORTED);
}

bool Scenedrop::write(const OSG::NodeRecPtr& node, const std::string& path)
{
    if (writeScene(node, path)) {
        VLOG_INFO << "Model saved sucessfully";
        return true;
    }
    VLOG_ERROR << "Saving of Model failed.";
    return false;
}
