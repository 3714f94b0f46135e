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
    // Whether a file's first bytes can begin a file of the format (false with why not).
    typedef bool (*CheckStartF)(const UInt8* data, SizeT size, std::string& why);
    struct Format
    {
        const Char8* name;
        ReadF        read;
        WriteF       write;
        CheckStartF  checkStart;
        SizeT        startBytes; // what checkStart looks at
    };

    static NativeSceneFileType* createBinary();
    static NativeSceneFileType* createAscii();

    const Char8*   getName() const override { return _format.name; }
    NodeTransitPtr read(const std::string& path) const override;
    bool           write(Node* node, const std::string& path) const override;

  private:
    explicit NativeSceneFileType(const Format& format);

    Format _format;
};

} // namespace OSG
