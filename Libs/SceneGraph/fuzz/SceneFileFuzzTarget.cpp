// Fuzz target over both native scene readers: the input is read as a binary and as a
// text scene file; an accepted scene is committed and walked the way a loaded scene is
// used (volumes, the triangles of its geometries).
#include "OSGAsciiSceneFormat.h"
#include "OSGBinarySceneFormat.h"
#include "OSGGeometry.h"
#include "OSGInit.h"
#include "OSGLog.h"
#include "OSGThread.h"
#include "OSGTraverse.h"

#include <cstddef>
#include <cstdint>

namespace
{

void useScene(OSG::Node* root)
{
    if(root == nullptr)
        return;
    OSG::commitChanges();
    root->updateVolume();
    OSG::traverse(root, [](OSG::Node* node) {
        if(auto* geo = dynamic_cast<OSG::Geometry*>(node->getCore()))
        {
            // Bounded: a forged length may promise billions of triangles.
            OSG::UInt32 walked = 0;
            for(OSG::TriangleIterator it = geo->beginTriangles(); !it.isAtEnd() && walked < 4096; ++it, ++walked)
                (void)it.getPosition(0);
        }
        return OSG::ActionBase::Continue;
    });
}

} // namespace

// Called by libFuzzer only: the scene graph is set up once, with a silent log.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OSG::osgLog().setLogType(OSG::LOG_NONE);
    return OSG::osgInit(0, nullptr) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool initialised = OSG::osgInit(0, nullptr);
    if(!initialised)
        return 0;
    {
        OSG::NodeRecPtr root = OSG::BinarySceneFormat::read(data, size, "fuzz input");
        useScene(root);
    }
    {
        OSG::NodeRecPtr root = OSG::AsciiSceneFormat::read(data, size, "fuzz input");
        useScene(root);
    }
    // Clearing also forgets the creation records, which would otherwise pile up.
    OSG::commitChangesAndClear();
    return 0;
}
