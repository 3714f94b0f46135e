/*
 * Picks a writer by the path's suffix, runs it and turns the outcome into a bool: no writer, a
 * null node, a refusal and an exception each give false.
 */
#include "WriteThroughPlugin.h"

#include "IOSGModel.h"

#include <exception>

namespace MODCMD {

bool writeThroughPlugin(IOSGModel& model, OSG::NodeRecPtr node, const std::string& path, const char* who,
                        Logger::Level missingWriterLevel)
{
    const std::string suffix = IFileIO::fileSuffix(path);
    INodeWriter* writer = IFileIO::findForSuffix(model.getWriters(), suffix);
    if (!writer) {
        // Only this case uses the caller's level; the failures further down are logged as errors.
        VLOG(missingWriterLevel) << who << ": No writer plug-in for the suffix \"" << suffix << "\" of " << path
                                 << "; nothing saved.";
        return false;
    }
    VLOG_INFO << "Found writer plugIn for extension(s) " << writer->getFilter();
    bool saved = false;
    try {
        // A null node short-circuits: the writer is not called.
        saved = node && writer->write(node, path);
    } catch (const std::exception& e) {
        VLOG_ERROR << who << ": The writer failed on " << path << ": " << e.what();
    } catch (...) {
        VLOG_ERROR << who << ": The writer failed on " << path << ".";
    }
    // Follows the exception's own message too, since saved is then still false.
    if (!saved)
        VLOG_ERROR << who << ": Saving " << path << " failed.";
    return saved;
}

} // namespace MODCMD
