// Every program the point-cloud stages read from the shader folder compiles and links on
// the headless window without a word in the log: the fourteen passes of the splatting
// stage for both camera types, the instance selector and the read-back program.
#include "SceneGraphLogCapture.h"

#include "GLTestSupport.h"

#include "OSGAutoSplatsPassTable.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGStagesmithMedia.h"

#include <fstream>
#include <sstream>

using namespace OSG;
using namespace OSGTest;

namespace
{

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream in(path);
    if(!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

class PointCloudShadersGLTest : public HeadlessWindowTest
{
  protected:
    // Builds the program of the given parts (empty names are left out); fails the test
    // on an unreadable file, a log line or no program.
    void expectBuilds(const std::string& what, const std::vector<std::pair<std::string, int>>& parts)
    {
        SCOPED_TRACE(what);
        SimpleSHLChunkRecPtr program = SimpleSHLChunk::create();
        for(const auto& part : parts)
        {
            std::string text;
            ASSERT_TRUE(readFile(part.first, text)) << part.first;
            if(part.second == 0)
                program->setVertexProgram(text);
            else if(part.second == 1)
                program->setGeometryProgram(text);
            else
                program->setFragmentProgram(text);
        }
        commitChanges();
        SceneGraphLogCapture log(LOG_NOTICE);
        DrawEnv              env;
        env.setWindow(window);
        program->activate(&env);
        EXPECT_NE(env.getActiveShader(), 0u);
        program->deactivate(&env);
        osgLog().flushMessage();
        EXPECT_TRUE(log.pieces().empty()) << log.pieces().front();
    }
};

TEST_F(PointCloudShadersGLTest, EverySplattingPassBuildsForBothCameraTypes)
{
    using namespace AutoSplatsPasses;
    const std::string folder = stagesmithShaderFolder();
    for(UInt32 c = 0; c < 2; ++c)
    {
        for(UInt32 p = 0; p < PassCount; ++p)
        {
            std::vector<std::pair<std::string, int>> parts = {{partFile(folder, c, p, VertexPart), 0},
                                                              {partFile(folder, c, p, FragmentPart), 2}};
            if(passSetup(p).neighborSplat)
                parts.push_back({partFile(folder, c, p, GeometryPart), 1});
            expectBuilds(std::string(passSetup(p).stem) + (c == 1 ? " (orthographic)" : ""), parts);
        }
    }
}

TEST_F(PointCloudShadersGLTest, TheSelectorAndReadBackProgramsBuild)
{
    const std::string folder = stagesmithShaderFolder();
    expectBuilds("instance selector",
                 {{folder + "InstanceSelector.vs.glsl", 0}, {folder + "InstanceSelector.fs.glsl", 2}});
    expectBuilds("read-back",
                 {{folder + "FboToPointCloudStageVS.glsl", 0}, {folder + "FboToPointCloudStageFS.glsl", 2}});
}

} // namespace
