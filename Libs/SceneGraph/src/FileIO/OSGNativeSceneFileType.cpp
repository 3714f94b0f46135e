#include "OSGNativeSceneFileType.h"

#include "OSGAsciiSceneFormat.h"
#include "OSGBinarySceneFormat.h"
#include "OSGLog.h"
#include "OSGRegularFile.h"
#include "OSGSceneFileHandler.h"
#include "OSGSceneFileStreams.h"

namespace OSG
{

NativeSceneFileType::NativeSceneFileType(const Char8* name, const Char8* suffix, ReadF readF, WriteF writeF)
    : SceneFileType({suffix}, OSG_READ_SUPPORTED | OSG_WRITE_SUPPORTED), _name(name), _read(readF), _write(writeF)
{}

NativeSceneFileType* NativeSceneFileType::createBinary()
{
    return new NativeSceneFileType("osb", "osb", &BinarySceneFormat::read, &BinarySceneFormat::write);
}

NativeSceneFileType* NativeSceneFileType::createAscii()
{
    return new NativeSceneFileType("osg", "osg", &AsciiSceneFormat::read, &AsciiSceneFormat::write);
}

NodeTransitPtr NativeSceneFileType::read(const std::string& path) const
{
    std::vector<UInt8> data;
    std::string        error;
    if(!RegularFile::read(path, SceneFileHandler::the()->getMaxFileBytes(), data, error))
    {
        SWARNING << _name << " reader: " << error << endLog;
        return NodeTransitPtr();
    }
    return _read(data.data(), data.size(), path);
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
        if(node == nullptr)
            error = "there is no node to write";
        else
            ok = out.isOpen() && _write(node, out, error) && out.commit();
    }
    catch(const std::exception& exception)
    {
        error = std::string("writing failed: ") + exception.what();
    }
    if(!ok)
    {
        if(error.empty())
            error = out.getError();
        SWARNING << _name << " writer: cannot write '" << path << "': " << error << endLog;
    }
    return ok;
}

} // namespace OSG
