/*
 * Picks a format object by the suffix of a file name and hands it the reading or writing. The
 * constructor registers the formats once; after that, lookups go through a map from suffix to
 * format, while a separate list owns the formats. Both read and write check the name, then the
 * format's flags, and only then let the format touch the file. Exceptions thrown by a format end
 * here as a log line and a null or false result.
 */
#include "OSGSceneFileHandler.h"

#include "MachineMemory.h"
#include "OSGLog.h"
#include "OSGMeshSceneFileType.h"
#include "OSGNativeSceneFileType.h"

#include <sys/stat.h>

namespace OSG
{

namespace
{

// The text after the last dot of the file name, lower-cased; empty without one.
std::string suffixOf(const std::string& path)
{
    SizeT slash = path.find_last_of('/');
    SizeT dot   = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "scenes.v2/model" has no suffix, while
    // "scenes.v2/model.OSB" gives "osb".
    if(dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string suffix = path.substr(dot + 1);
    for(Char8& c : suffix)
    {
        if(c >= 'A' && c <= 'Z')
            c = static_cast<Char8>(c - 'A' + 'a');
    }
    return suffix;
}

// True for folders and other non-regular files too; refusing those is left to the format's read.
bool fileExists(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

} // namespace

SceneFileHandler* SceneFileHandler::the()
{
    static SceneFileHandler* handler = new SceneFileHandler;
    return handler;
}

SceneFileHandler::SceneFileHandler()
    : _maxFileBytes(getMemoryTiedFileBytes()), _meshImportBudget(MeshImportBudget::fromEnvironment())
{
    addType(NativeSceneFileType::createBinary());
    addType(NativeSceneFileType::createAscii());
    // A null from create() means no mesh format is registered, so its suffixes are then unknown to
    // read() and getFileType().
    if(SceneFileType* meshes = MeshSceneFileType::create())
        addType(meshes);
}

UInt64 SceneFileHandler::getMemoryTiedFileBytes()
{
    return ::Util::machineMemoryBytes() / 2;
}

void SceneFileHandler::setMaxFileBytes(UInt64 bytes)
{
    _maxFileBytes = bytes != 0 ? bytes : getMemoryTiedFileBytes();
}

void SceneFileHandler::addType(SceneFileType* type)
{
    _types.emplace_back(type);
    // emplace keeps an existing entry, so when two types share a suffix the one added first
    // answers for it. The map's plain pointers stay valid because _types never lets go of a type.
    for(const std::string& suffix : type->getSuffixList())
        _suffixTypes.emplace(suffix, type);
}

bool SceneFileHandler::getSuffixList(std::list<const Char8*>& suffixList, UInt32 flags) const
{
    bool found = false;
    for(const auto& entry : _suffixTypes)
    {
        // All requested bits must be set: with flags 3, a read-only type (1 & 3 = 1) is left out;
        // with flags 0 every type matches.
        if((entry.second->getFlags() & flags) == flags)
        {
            // The list receives pointers into the map's keys, not copies; they hold because
            // entries are never removed.
            suffixList.push_back(entry.first.c_str());
            found = true;
        }
    }
    return found;
}

SceneFileType* SceneFileHandler::getFileType(const Char8* fileName) const
{
    if(fileName == nullptr)
        return nullptr;
    auto it = _suffixTypes.find(suffixOf(fileName));
    return it != _suffixTypes.end() ? it->second : nullptr;
}

NodeTransitPtr SceneFileHandler::read(const Char8* fileName, GraphOpSeq*, const PathResolver& resolver,
                                      bool warnNotFound)
{
    if(fileName == nullptr || *fileName == '\0')
    {
        SWARNING << "SceneFileHandler::read: no file name given." << endLog;
        return NodeTransitPtr();
    }
    SceneFileType* type = getFileType(fileName);
    if(type == nullptr || (type->getFlags() & SceneFileType::OSG_READ_SUPPORTED) == 0)
    {
        SWARNING << "SceneFileHandler::read: no reader for the suffix \"" << suffixOf(fileName) << "\" of '" << fileName
                 << "'." << endLog;
        return NodeTransitPtr();
    }
    try
    {
        std::string path = fileName;
        // The resolver is asked only when the name as given does not exist, and its answer counts
        // only if that file exists. The format was already chosen from the original name, so the
        // resolved path's suffix plays no part.
        if(!fileExists(path) && resolver)
        {
            std::string resolved = resolver(fileName);
            if(fileExists(resolved))
                path = resolved;
        }
        if(!fileExists(path))
        {
            if(warnNotFound)
                SWARNING << "SceneFileHandler::read: cannot find '" << fileName << "'." << endLog;
            else
                SINFO << "SceneFileHandler::read: cannot find '" << fileName << "'." << endLog;
            return NodeTransitPtr();
        }
        return type->read(path);
    }
    catch(const std::exception& error)
    {
        SWARNING << "SceneFileHandler::read: reading '" << fileName << "' failed: " << error.what() << endLog;
    }
    catch(...)
    {
        SWARNING << "SceneFileHandler::read: reading '" << fileName << "' failed." << endLog;
    }
    return NodeTransitPtr();
}

bool SceneFileHandler::write(Node* node, const Char8* fileName, bool)
{
    if(node == nullptr || fileName == nullptr || *fileName == '\0')
    {
        SWARNING << "SceneFileHandler::write: " << (node == nullptr ? "no node" : "no file name") << " given."
                 << endLog;
        return false;
    }
    SceneFileType* type = getFileType(fileName);
    if(type == nullptr || (type->getFlags() & SceneFileType::OSG_WRITE_SUPPORTED) == 0)
    {
        SWARNING << "SceneFileHandler::write: no writer for the suffix \"" << suffixOf(fileName) << "\" of '"
                 << fileName << "'." << endLog;
        return false;
    }
    // The format's own false result passes through unchanged; exceptions are logged below and
    // become false as well.
    try
    {
        return type->write(node, fileName);
    }
    catch(const std::exception& error)
    {
        SWARNING << "SceneFileHandler::write: writing '" << fileName << "' failed: " << error.what() << endLog;
    }
    catch(...)
    {
        SWARNING << "SceneFileHandler::write: writing '" << fileName << "' failed." << endLog;
    }
    return false;
}

} // namespace OSG
