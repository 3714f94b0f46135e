/*
 * Offers scene-file reading to the host as a plug-in. Its filter and its read method both go to
 * the same scene-file handler, so the dialog lists the suffixes that handler reports as readable.
 * Exceptions from the handler are logged with the path and end as a null node.
 */
#include "Scenesip.h"

#include "Logger.h"
#include "OSGSceneFileHandler.h"
#include "PluginCreate.h"
#include "SceneFileFilter.h"

#include <exception>

namespace {

// d4411f94-a40a-44af-a6c5-3994a60e89f1
const boost::uuids::uuid scenesipId = {
    {0xd4, 0x41, 0x1f, 0x94, 0xa4, 0x0a, 0x44, 0xaf, 0xa6, 0xc5, 0x39, 0x94, 0xa6, 0x0e, 0x89, 0xf1}};

// Must be defined before the registration, which reads these strings while the library's static
// objects are being initialised.
const std::string name = "OSGLoaderPlugin";
const std::string description = "OSGLoader";
const std::string author = "Vyr developers";

// Hint 10000: after the PLY reader, which so takes ".ply" first.
PluginRegistration registration(name, &scenesipId, &createPlugin<Scenesip, &registration>, description, author, 1, true,
                                10000, nullptr);

} // namespace

Scenesip::Scenesip(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
    : Plugin(registration, kernel, info)
{}

Scenesip::~Scenesip() = default;

std::string Scenesip::getFilter()
{
    return sceneFileFilter(OSG::SceneFileType::OSG_READ_SUPPORTED);
}

OSG::NodeRecPtr Scenesip::read(const std::string& path)
{
    try {
        return OSG::NodeRecPtr(
            OSG::SceneFileHandler::the()->read(path.c_str(), nullptr, OSG::SceneFileHandler::PathResolver(), true));
    } catch (const std::exception& e) {
        VLOG_ERROR << "Reading '" << path << "' failed: " << e.what();
    } catch (...) {
        // Catches thrown objects not derived from std::exception, which carry no text to log.
        VLOG_ERROR << "Reading '" << path << "' failed.";
    }
    return nullptr;
}
