// Fuzz target over both native scene readers and the mesh importer: the input is read as
// a binary and as a text scene file (only one of them when SCENE_FUZZ_FORMAT is "osb" or
// "osg"), or, when it is "mesh", as a mesh file beside the files a model may name, or, when
// it is "handoff", as what the mesh import helper hands back to the calling program (read
// under the limits of the fuzzing's mesh import budget and converted), or, when it is
// "normals", as meshes whose normals are made and checked (MeshNormalsFuzz.h); an accepted
// scene is used the way a viewer uses a loaded scene (sized, picked and drawn).
// Under libFuzzer, models are imported in the fuzzer's own process (libFuzzer's memory and
// time limits stand in for the helper process's, and the import's code is covered); the
// tests that run this target over its seeds import through the helper process. The shader
// programs a scene holds are tried within bounds that keep an input inside libFuzzer's time.
#include "MeshNormalsFuzz.h"
#include "OSGAsciiSceneFormat.h"
#include "OSGBinarySceneFormat.h"
#include "OSGInit.h"
#include "OSGLog.h"
#include "OSGSceneFileHandler.h"
#include "OSGShaderTrial.h"
#include "OSGThread.h"
#include "SceneFileHandOffs.h"
#include "SceneFileHostileFiles.h"
#include "SceneFileUse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Trials of 1.5 s and 512 MiB, a total of 4 s that every trial counts toward whole and the clock
// gives nothing back of: an input's trials take at most the total and one trial more, within
// libFuzzer's timeout (10 s) for an input.
void boundShaderTrials()
{
    OSG::ShaderTrial::setBoundsForTests(1.5, OSG::UInt64(512) << 20, 4);
    OSG::ShaderTrial::setTotalForTests(0, 0);
}

const char* onlyFormat()
{
    const char* only = std::getenv("SCENE_FUZZ_FORMAT");
    return only != nullptr ? only : "";
}

bool readsFormat(const char* suffix)
{
    return *onlyFormat() == '\0' || std::strcmp(onlyFormat(), suffix) == 0;
}
} // namespace

// Called by libFuzzer only: the scene graph is set up once, with a silent log.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OSG::osgLog().setLogType(OSG::LOG_NONE);
    if(!OSG::osgInit(0, nullptr))
        return 1;
    OSG::MeshImportBudget budget = OSG::SceneFileHandler::the()->getMeshImportBudget();
    OSGFuzz::useFuzzingMeshImportBudget(budget);
    OSG::SceneFileHandler::the()->setMeshImportBudget(budget);
    OSGFuzz::prepareSceneUse();
    boundShaderTrials();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool initialised = OSG::osgInit(0, nullptr);
    static const bool binary = readsFormat("osb"), text = readsFormat("osg");
    static const bool mesh    = std::strcmp(onlyFormat(), "mesh") == 0;
    static const bool handOff = std::strcmp(onlyFormat(), "handoff") == 0;
    static const bool normals = std::strcmp(onlyFormat(), "normals") == 0;
    if(!initialised)
        return 0;
    // What earlier inputs' trials took is not held against this one beyond a few seconds.
    if(OSG::ShaderTrial::totalSeconds() >= 4)
        boundShaderTrials();
    if(binary)
    {
        OSG::NodeRecPtr root = OSG::BinarySceneFormat::read(data, size, "fuzz input");
        OSGFuzz::useScene(root);
    }
    if(text)
    {
        OSG::NodeRecPtr root = OSG::AsciiSceneFormat::read(data, size, "fuzz input");
        OSGFuzz::useScene(root);
    }
    if(mesh)
    {
        OSG::NodeRecPtr root = OSGFuzz::readMeshInput(data, size);
        OSGFuzz::useScene(root);
    }
    if(handOff)
    {
        OSG::NodeRecPtr root = OSGFuzz::readHandOffInput(data, size);
        OSGFuzz::useScene(root);
    }
    if(normals)
    {
        OSG::NodeRecPtr root = OSGFuzz::readMeshNormalsInput(data, size);
        OSGFuzz::useScene(root);
    }
    // Clearing also forgets the creation records, which would otherwise pile up.
    OSG::commitChangesAndClear();
    return 0;
}
