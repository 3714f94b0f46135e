// Every concrete state, image, core, camera, light, stage and background type is
// created by name and survives a binary copy of all its fields (the form scene files
// and copies between aspects use).
#include "OSGFieldContainerFactory.h"
#include "OSGGradientBackground.h"
#include "OSGImage.h"
#include "OSGShaderProgramVariables.h"

#include <gtest/gtest.h>

#include <string>

using namespace OSG;

namespace
{

// Each name in this table is handed to the container factory, and the new container goes to
// expectCopies. That helper turns it into bytes with toBin, loads the bytes into a second
// container of the same type and turns that one into bytes again. Comparing bytes lets one helper
// serve all the types without knowing their fields. The first test copies the containers as the
// factory gives them, the second copies three with values filled in.
const char* const kTypes[] = {
    "State",
    "ChunkMaterial",
    "SimpleMaterial",
    "SimpleTexturedMaterial",
    "MultiPassMaterial",
    "MaterialChunk",
    "BlendChunk",
    "DepthChunk",
    "PolygonChunk",
    "LineChunk",
    "PointChunk",
    "ColorMaskChunk",
    "TwoSidedLightingChunk",
    "ClipPlaneChunk",
    "TextureObjChunk",
    "TextureEnvChunk",
    "LightChunk",
    "ShaderProgram",
    "ShaderProgramChunk",
    "SimpleSHLChunk",
    "ShaderProgramVariables",
    "ShaderProgramVariableChunk",
    "Image",
    "ComponentTransform",
    "Switch",
    "MaterialGroup",
    "ChunkOverrideGroup",
    "MaterialChunkOverrideGroup",
    "VisitSubTree",
    "DirectionalLight",
    "PointLight",
    "SpotLight",
    "ShaderShadowMapEngine",
    "PerspectiveCamera",
    "OrthographicCamera",
    "TileCameraDecorator",
    "ShearedStereoCameraDecorator",
    "ProjectionCameraDecorator",
    "RenderCallbackStage",
    "SimpleStage",
    "ShadowStage",
    "StageData",
    "FrameBufferObject",
    "TextureBuffer",
    "RenderBuffer",
    "SolidBackground",
    "GradientBackground",
    "PassiveBackground",
    "DepthClearBackground",
};

std::vector<UInt8> toBin(FieldContainer* fc)
{
    MemoryBinaryDataHandler mem;
    fc->copyToBin(mem, ~BitVector(0));
    // The size is worked out apart from the writing, so a field whose announced size differs from
    // what it writes fails here. ~BitVector(0) has all bits set and so selects all fields in both
    // calls.
    EXPECT_EQ(mem.getData().size(), fc->getBinSize(~BitVector(0))) << fc->getType().getName();
    return mem.getData();
}

void expectCopies(FieldContainer* source)
{
    SCOPED_TRACE(source->getType().getName());
    std::vector<UInt8>   bytes = toBin(source);
    FieldContainerRecPtr copy  = FieldContainerFactory::the()->createContainer(source->getType().getCName());
    // A fatal failure in this helper leaves the helper only, so the caller's loop goes on to the
    // next type.
    ASSERT_NE(copy, nullptr);
    MemoryBinaryDataHandler mem(bytes);
    copy->copyFromBin(mem, ~BitVector(0));
    // The reader must stop exactly at the end; any other position means that reading and writing
    // disagree on the length of some field.
    EXPECT_EQ(mem.getReadPosition(), bytes.size());
    EXPECT_EQ(toBin(copy), bytes);
}

TEST(SceneTypes, CreatedByNameAndCopiedThroughBytes)
{
    for(const char* name : kTypes)
    {
        FieldContainerRecPtr fc = FieldContainerFactory::the()->createContainer(name);
        ASSERT_NE(fc, nullptr) << name;
        EXPECT_EQ(fc->getType().getName(), name);
        expectCopies(fc);
    }
}

TEST(SceneTypes, FilledValuesSurviveTheCopy)
{
    ImageRecPtr image    = Image::create();
    const UInt8 pixels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // 2 x 2 pixels of 3 channels at one byte each need 12 bytes, the length of the array.
    image->set(Image::OSG_RGB_PF, 2, 2, 1, 1, 1, 0.0, pixels);
    expectCopies(image);

    ShaderProgramVariablesRecPtr variables = ShaderProgramVariables::create();
    variables->addUniformVariable("uTex", Int32(3));
    variables->addUniformVariable("uColor", Vec4f(1.f, 0.5f, 0.25f, 1.f));
    expectCopies(variables);

    GradientBackgroundRecPtr gradient = GradientBackground::create();
    gradient->addLine(Color3f(1.f, 0.f, 0.f), 0.f);
    gradient->addLine(Color3f(0.f, 0.f, 1.f), 1.f);
    expectCopies(gradient);
}

} // namespace
