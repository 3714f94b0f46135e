// A stage's shader folder comes from the scene file: under the names the stage expects it
// may hold named pipes (opening one would wait for a writer), links to a device that never
// ends, folders or over-size files. Each is refused with a message and the frame is drawn.
#include "GLTestScenes.h"
#include "GLTestSupport.h"
#include "HostileFiles.h"
#include "SceneGraphLogCapture.h"
#include "StagesmithTypesTest.h"
#include "TempDir.h"

#include "OSGFieldContainerFactory.h"
#include "OSGShaderProgram.h"
#include "OSGStage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace OSG;

namespace
{

// Every stage type of the library and its string fields that name a folder ("...Path").
std::vector<std::pair<FieldContainerType*, std::string>> stageFolderFields()
{
    std::vector<std::pair<FieldContainerType*, std::string>> fields;
    for(const StagesmithTest::TypeRow& row : StagesmithTest::stagesmithTypes())
    {
        FieldContainerType* type = FieldContainerFactory::the()->findType(row.name);
        // The instance selector reads the library's own folder; its shaderPath is only kept.
        if(type == nullptr || type->isAbstract() || !type->isDerivedFrom(Stage::getClassType()) ||
           std::string(row.name) == "InstanceSelectorStage")
            continue;
        for(const std::string& field : row.fields)
        {
            if(field.size() > 4 && field.compare(field.size() - 4, 4, "Path") == 0)
                fields.emplace_back(type, field);
        }
    }
    return fields;
}

class ShaderFolderGLTest : public OSGTest::RenderFixture
{
  protected:
    VyrTest::TempDir folder;
};

TEST_F(ShaderFolderGLTest, HostileFilesInAStagesShaderFolderAreRefusedAndTheFrameIsDrawn)
{
    const auto fields = stageFolderFields();
    ASSERT_GE(fields.size(), 5u);
    for(const VyrTest::HostileFileCase& c : VyrTest::hostileFileCases())
    {
        SCOPED_TRACE(c.what);
        // Every file the stages ship, under its own name.
        const std::string shaders = folder.file(c.what) + "/";
        ASSERT_EQ(::mkdir(shaders.c_str(), 0700), 0);
        for(const auto& entry : std::filesystem::directory_iterator(VYR_SHADER_DIR))
            ASSERT_TRUE(VyrTest::makeHostileFile(shaders + entry.path().filename().string(), c.kind,
                                                 ShaderProgram::MaxSourceBytes + 1));
        for(const auto& field : fields)
        {
            SCOPED_TRACE(field.first->getName() + "::" + field.second);
            FieldContainerRecPtr container = field.first->createContainer();
            auto*                stage     = dynamic_cast<Stage*>(container.get());
            ASSERT_NE(stage, nullptr);
            ASSERT_TRUE(stage->editField(field.second.c_str())->pushValueFromString("\"" + shaders + "\""));
            NodeRecPtr node = OSGTest::makeNodeWith(stage);
            node->addChild(OSGTest::makeUnlitQuad(Color3f(0, 1, 0), -1.f, -1.f, 1.f, 1.f));
            root->addChild(node);
            OSGTest::SceneGraphLogCapture log(LOG_WARNING);
            // Programs without their sources fail to build.
            OSGTest::ExpectGLErrors glFailures;
            render();
            EXPECT_TRUE(log.contains(c.message)) << ::testing::PrintToString(log.pieces());
            root->subChild(node);
        }
    }
}

} // namespace
