// Writes the seed scenes of the scene-file fuzzing into a corpus folder, in both native
// formats, the hostile ones, those with the stage library's cores, the mesh files ("mesh-*")
// and the mesh import helper's hand-offs of them ("handoff-*") among them:
// SceneFileFuzzSeedWriter <folder>.
#include "OSGInit.h"
#include "OSGSceneFileHandler.h"
#include "SceneFileBoundScenes.h"
#include "SceneFileBudgetScenes.h"
#include "SceneFileFuzzSeeds.h"
#include "SceneFileHandOffs.h"
#include "SceneFileHostileFiles.h"
#include "SceneFileHostileScenes.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if(argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    if(!OSG::osgInit(0, nullptr))
        return 1;
    int failures = 0;
    {
        std::vector<OSG::NodeRecPtr> seeds   = OSGFuzz::makeSeedScenes();
        std::vector<OSG::NodeRecPtr> hostile = OSGFuzz::makeHostileScenes();
        seeds.insert(seeds.end(), hostile.begin(), hostile.end());
        // Scenes with the stage library's cores, and one file per kind of unbounded work.
        std::vector<OSG::NodeRecPtr> stages = OSGFuzz::makeStageLibrarySeedScenes();
        std::vector<OSG::NodeRecPtr> bound  = OSGFuzz::makeBoundHostileScenes();
        seeds.insert(seeds.end(), stages.begin(), stages.end());
        seeds.insert(seeds.end(), bound.begin(), bound.end());
        for(std::size_t i = 0; i < seeds.size(); ++i)
        {
            for(const char* suffix : {".osb", ".osg"})
            {
                std::string path = std::string(argv[1]) + "/seed" + std::to_string(i) + suffix;
                if(!OSG::SceneFileHandler::the()->write(seeds[i], path.c_str()))
                    ++failures;
            }
        }
    }
    std::ofstream(std::string(argv[1]) + "/long-type-name.osg") << OSGFuzz::longTypeNameText(30000);
    {
        // Stages whose shader folders hold hostile files.
        std::vector<OSG::NodeRecPtr> scenes = OSGFuzz::makeShaderFolderScenes();
        for(std::size_t i = 0; i < scenes.size(); ++i)
        {
            for(const char* suffix : {".osb", ".osg"})
            {
                std::string path = std::string(argv[1]) + "/shader-folder" + std::to_string(i) + suffix;
                if(!OSG::SceneFileHandler::the()->write(scenes[i], path.c_str()))
                    ++failures;
            }
        }
    }
    {
        // Scenes that only the frame budget keeps small.
        std::vector<OSG::NodeRecPtr> scenes = OSGFuzz::makeFrameBudgetSeedScenes();
        for(std::size_t i = 0; i < scenes.size(); ++i)
        {
            for(const char* suffix : {".osb", ".osg"})
            {
                std::string path = std::string(argv[1]) + "/frame-budget" + std::to_string(i) + suffix;
                if(!OSG::SceneFileHandler::the()->write(scenes[i], path.c_str()))
                    ++failures;
            }
        }
    }
    std::vector<std::pair<std::string, std::vector<OSG::UInt8>>> files    = OSGFuzz::makeMeshSeeds();
    std::vector<std::pair<std::string, std::vector<OSG::UInt8>>> handOffs = OSGFuzz::makeHandOffSeeds();
    // None at all: the import or the hand-off is broken.
    if(handOffs.empty())
        ++failures;
    files.insert(files.end(), handOffs.begin(), handOffs.end());
    for(const auto& seed : files)
    {
        std::ofstream out(std::string(argv[1]) + "/" + seed.first, std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.second.data()), static_cast<std::streamsize>(seed.second.size()));
    }
    OSG::osgExit();
    return failures == 0 ? 0 : 1;
}
