/*
 * Connects the native binary and ASCII scene formats to the scene file type interface. A Format
 * record carries the name, the functions and the number of leading bytes the start check wants, so
 * one class serves both. Reading opens the file under the size limit, checks its start, loads it
 * whole and hands the bytes to the format. Writing goes through a SceneFileWriter that is
 * committed last.
 */
#include "OSGNativeSceneFileType.h"

#include "OSGAsciiSceneFormat.h"
#include "OSGBinarySceneFormat.h"
#include "OSGLog.h"
#include "OSGRegularFile.h"
#include "OSGSceneFileHandler.h"
#include "OSGSceneFileStreams.h"

namespace OSG
{

NativeSceneFileType::NativeSceneFileType(const Format& format)
    : SceneFileType({format.name}, OSG_READ_SUPPORTED | OSG_WRITE_SUPPORTED), _format(format)
{}

NativeSceneFileType* NativeSceneFileType::createBinary()
{
    return new NativeSceneFileType({"osb", &BinarySceneFormat::read, &BinarySceneFormat::write,
                                    &BinarySceneFormat::checkStart, BinarySceneFormat::StartBytes});
}

NativeSceneFileType* NativeSceneFileType::createAscii()
{
    return new NativeSceneFileType({"osg", &AsciiSceneFormat::read, &AsciiSceneFormat::write,
                                    &AsciiSceneFormat::checkStart, AsciiSceneFormat::StartBytes});
}

NodeTransitPtr NativeSceneFileType::read(const std::string& path) const
{
    RegularFile        file;
    std::vector<UInt8> data;
    std::string        error;
    if(!file.open(path, SceneFileHandler::the()->getMaxFileBytes(), error) ||
       !file.readStart(_format.startBytes, data, error))
    {
        SWARNING << _format.name << " reader: " << error << endLog;
        return NodeTransitPtr();
    }
    // A file of another kind is told by its first bytes, before the whole of it is read
    // (a large one would take memory and time for nothing); the message is the reader's.
    if(!_format.checkStart(data.data(), data.size(), error))
    {
        SWARNING << _format.name << " reader: " << path << ": " << error << endLog;
        return NodeTransitPtr();
    }
    if(!file.readAll(data, error))
    {
        SWARNING << _format.name << " reader: " << error << endLog;
        return NodeTransitPtr();
    }
    return _format.read(data.data(), data.size(), path);
}

bool NativeSceneFileType::write(Node* node, const std::string& path) const
{
    SceneFileWriter out(path);
    std::string     error;
    bool            ok = false;
    // What the readers would refuse is not written.
    out.setMaxBytes(SceneFileHandler::the()->getMaxFileBytes(), "the most a scene file may have to be read back");
    try
    {
        // The chain stops at the first failure, so commit is reached only when the file is open
        // and the format reports success. A null node or an exception leaves ok false and skips
        // commit as well.
        if(node == nullptr)
            error = "there is no node to write";
        else
            ok = out.isOpen() && _format.write(node, out, error) && out.commit();
    }
    catch(const std::exception& exception)
    {
        error = std::string("writing failed: ") + exception.what();
    }
    if(!ok)
    {
        // An empty error means that neither the format nor the code above gave a reason, for
        // example because the file did not open; the writer's own error is reported then.
        if(error.empty())
            error = out.getError();
        SWARNING << _format.name << " writer: cannot write '" << path << "': " << error << endLog;
    }
    return ok;
}

} // namespace OSG
