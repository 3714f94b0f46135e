// The native scene formats as scene-file types: "osb" (binary) and "osg" (text), read
// and written through the containers' reflection.
#pragma once

#include "OSGSceneFileType.h"

namespace OSG
{

class SceneFileWriter;

class OSG_SYSTEM_DLLMAPPING NativeSceneFileType : public SceneFileType
{
  public:
    typedef NodeTransitPtr (*ReadF)(const UInt8* data, SizeT size, const std::string& source);
    typedef bool (*WriteF)(Node* root, SceneFileWriter& out, std::string& error);

    static NativeSceneFileType* createBinary();
    static NativeSceneFileType* createAscii();

    const Char8*   getName() const override { return _name; }
    NodeTransitPtr read(const std::string& path) const override;
    bool           write(Node* node, const std::string& path) const override;

  private:
    NativeSceneFileType(const Char8* name, const Char8* suffix, ReadF readF, WriteF writeF);

    const Char8* _name;
    ReadF        _read;
    WriteF       _write;
};

} // namespace OSG
