// The HDR and post-processing stages as containers: their field masks and defaults, the
// creation functions other deliverables call, what the HDR stage registers
// with the window, and the post-processing stage's pass list (in order, range-checked, its
// length the shortest of the three lists).
#include "SceneGraphLogCapture.h"

#include "OSGChangeList.h"
#include "OSGFieldHandle.h"
#include "OSGHDRWithPostprocessingStage.h"
#include "OSGPostprocessingStage.h"
#include "OSGThread.h"
#include "OSGWindow.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

// Reaches the class-wide ids, which are the stage's own business.
struct HDRIds : HDRWithPostprocessingStage
{
    using HDRWithPostprocessingStage::_uiARBMultiTextureExt;
    using HDRWithPostprocessingStage::_uiFramebufferBlitExt;
    using HDRWithPostprocessingStage::_uiFramebufferObjectExt;
    using HDRWithPostprocessingStage::_uiFuncActiveTexture;
    using HDRWithPostprocessingStage::_uiFuncBindFramebuffer;
    using HDRWithPostprocessingStage::_uiFuncBlitFramebuffer;
    using HDRWithPostprocessingStage::_uiFuncDrawBuffers;
};

// A field's mask is one bit at its id, and a container's own ids follow those of its parent. The
// stages begin at bit 9 (0x200) and the data types at bit 5 (0x20). NextFieldMask gives the number
// of fields: the HDR stage ends at bit 22, so it has 22 - 9 = 13, and the post-processing stage
// ends at bit 15 and has 6. Adding or reordering fields changes these values.
TEST(PostprocessingStages, FieldMasksFollowTheParentsIds)
{
    EXPECT_EQ(HDRWithPostprocessingStage::ExposureFieldMask, 0x200u);
    EXPECT_EQ(HDRWithPostprocessingStage::BufferFormatFieldMask, 0x4000u);
    EXPECT_EQ(HDRWithPostprocessingStage::AmbientOcclusionFieldMask, 0x20000u);
    EXPECT_EQ(HDRWithPostprocessingStage::UseExternalRenderTargetResolutionFieldMask, 0x200000u);
    EXPECT_EQ(HDRWithPostprocessingStage::NextFieldMask, 0x400000u);
    EXPECT_EQ(HDRWithPostprocessingStageData::ToneMappingMaterialFieldMask, 0x20u);
    EXPECT_EQ(HDRWithPostprocessingStageData::WidthFieldMask, 0x400u);
    EXPECT_EQ(HDRWithPostprocessingStageData::SceneRenderTargetFieldMask, 0x20000u);
    EXPECT_EQ(HDRWithPostprocessingStageData::NextFieldMask, 0x40000u);
    EXPECT_EQ(PostprocessingStage::ColorBufferFormatFieldMask, 0x200u);
    EXPECT_EQ(PostprocessingStage::VertexShadersFieldMask, 0x1000u);
    EXPECT_EQ(PostprocessingStage::PassSizesFieldMask, 0x4000u);
    EXPECT_EQ(PostprocessingStage::NextFieldMask, 0x8000u);
    EXPECT_EQ(PostprocessingStageData::ShaderMaterialsFieldMask, 0x20u);
    EXPECT_EQ(PostprocessingStageData::CameraFieldMask, 0x200u);
    EXPECT_EQ(PostprocessingStageData::NextFieldMask, 0x400u);
}

TEST(PostprocessingStages, DefaultsAreThoseOfTheDescriptions)
{
    // Created through the base class's function, whose result must be usable as the derived stage.
    HDRWithPostprocessingStageRecPtr hdr = HDRWithPostprocessingStageBase::create();
    ASSERT_NE(hdr, nullptr);
    EXPECT_FLOAT_EQ(hdr->getExposure(), 8.f);
    EXPECT_FLOAT_EQ(hdr->getBlurWidth(), 3.f);
    EXPECT_FLOAT_EQ(hdr->getBlurAmount(), 0.5f);
    EXPECT_FLOAT_EQ(hdr->getEffectAmount(), 0.2f);
    EXPECT_FLOAT_EQ(hdr->getGamma(), 0.5f);
    EXPECT_EQ(hdr->getBufferFormat(), GLenum(0x881A));
    EXPECT_FALSE(hdr->getCombineBlend());
    EXPECT_EQ(hdr->getShaderPath(), "");
    EXPECT_TRUE(hdr->getAmbientOcclusion());
    EXPECT_FLOAT_EQ(hdr->getAmbientOcclusionRadius(), 0.01f);
    EXPECT_FALSE(hdr->getAbsColor());
    EXPECT_TRUE(hdr->getAlwaysUpdatedDefaultFramebuffer());
    EXPECT_FALSE(hdr->getUseExternalRenderTargetResolution());

    PostprocessingStageRecPtr post = PostprocessingStage::create();
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->getColorBufferFormat(), GLenum(GL_RGB));
    EXPECT_TRUE(post->getUseColorTextureBuffer());
    EXPECT_FALSE(post->getUseDepthTextureBuffer());
    EXPECT_EQ(post->getNumPasses(), 0u);
    // Asking for a pass's program is allowed at any time; with no pass and no frame yet the answer
    // is null.
    EXPECT_EQ(post->getPassShader(0), nullptr) << "nothing is built before the first frame";

    PostprocessingStageDataRecPtr data = PostprocessingStageData::create();
    EXPECT_EQ(data->getWidth(), 0);
    EXPECT_EQ(data->getCamera(), nullptr);
    HDRWithPostprocessingStageDataRecPtr hdrData = HDRWithPostprocessingStageData::create();
    EXPECT_EQ(hdrData->getSceneRenderTarget(), nullptr);

    // Pass programs refer to their inputs by these names, so changing a part of a name would leave
    // existing shader texts without their values. A pass-specific name is joined from prefix, pass
    // number and suffix: "PostPass", "12" and "Width".
    EXPECT_EQ(PostprocessingStage::ShaderSceneColorTexName, "PostSceneColorTex");
    EXPECT_EQ(PostprocessingStage::PrePassXName + "12" + PostprocessingStage::PostPassXColorWidthName,
              "PostPass12Width");
}

TEST(PostprocessingStages, TheHDRStageRegistersItsExtensionsAndFunctions)
{
    // Pairs each stored id with the extension it must stand for. The framebuffer object extension
    // appears twice because both stages keep an id for it.
    const std::pair<UInt32, const char*> extensions[] = {
        {HDRIds::_uiFramebufferObjectExt, "GL_EXT_framebuffer_object"},
        {HDRIds::_uiFramebufferBlitExt, "GL_EXT_framebuffer_blit"},
        {HDRIds::_uiARBMultiTextureExt, "GL_ARB_multitexture"},
        {PostprocessingStage::_uiFramebuffer_object_extension, "GL_EXT_framebuffer_object"},
        {PostprocessingStage::_extDepthTexture, "GL_ARB_depth_texture"}};
    for(const auto& ext : extensions)
    {
        // An unregistered id ends the test here, before it is used to look up a name.
        ASSERT_NE(ext.first, UInt32(Window::invalidExtensionID)) << ext.second;
        EXPECT_EQ(Window::getRegisteredExtensionName(ext.first), ext.second);
    }
    // For the functions only the registration is checked, not which name each id belongs to.
    for(UInt32 func : {HDRIds::_uiFuncDrawBuffers, HDRIds::_uiFuncBindFramebuffer, HDRIds::_uiFuncBlitFramebuffer,
                       HDRIds::_uiFuncActiveTexture, PostprocessingStage::_uiFuncDrawBuffers})
        EXPECT_NE(func, UInt32(Window::invalidFunctionID));
}

// A multi field of the stage, through its handle (the lists' accessors are protected).
template <class FieldT> const FieldT* listOf(const PostprocessingStage* stage, const char* name)
{
    // The cast gives null both for a name without a field and for a field of another type, so the
    // caller gets a null pointer in either case. The list returned is the stage's own and must not
    // be used after the stage is gone.
    auto handle = std::dynamic_pointer_cast<GetMFieldHandle<FieldT>>(stage->getField(name));
    return handle != nullptr ? handle->getField() : nullptr;
}

// The three lists as "vertex|fragment|width" per pass.
std::vector<std::string> passList(const PostprocessingStage* stage)
{
    const MFString*          vertex   = listOf<MFString>(stage, "VertexShaders");
    const MFString*          fragment = listOf<MFString>(stage, "FragmentShaders");
    const MFVec2f*           sizes    = listOf<MFVec2f>(stage, "PassSizes");
    std::vector<std::string> passes;
    // Runs over the vertex list's length and indexes the other two with it, so this helper may
    // only be used while all three lists are equally long. The width factor is shown as tenths,
    // 0.3 becoming 3, which gives each pass a short distinct mark; the height factor is not shown.
    for(UInt32 i = 0; i < vertex->size(); ++i)
        passes.push_back((*vertex)[i] + "|" + (*fragment)[i] + "|" + std::to_string(int((*sizes)[i][0] * 10)));
    return passes;
}

TEST(PostprocessingStages, PassOperationsKeepTheThreeListsInStepAndRefuseIndicesPastThem)
{
    PostprocessingStageRecPtr stage = PostprocessingStage::create();
    stage->addPass("va", "fa", Vec2f(0.1f, 1.f));
    stage->addPass("vb", "fb", Vec2f(0.2f, 1.f));
    // Inserting at 0 pushes the others back: a, b becomes c, a, b. Erasing index 1 then removes a,
    // and inserting at 2, the current length, is still valid and yields c, b, d. Checking all
    // three parts of each entry shows that no list was shifted without the others.
    stage->insertPass(0, "vc", "fc", Vec2f(0.3f, 1.f));
    EXPECT_EQ(passList(stage), (std::vector<std::string>{"vc|fc|3", "va|fa|1", "vb|fb|2"}));
    EXPECT_EQ(stage->getNumPasses(), 3u);
    stage->erasePass(1);
    EXPECT_EQ(passList(stage), (std::vector<std::string>{"vc|fc|3", "vb|fb|2"}));
    stage->insertPass(2, "vd", "fd", Vec2f(0.4f, 1.f));
    EXPECT_EQ(passList(stage).back(), "vd|fd|4") << "inserting at the end appends";

    {
        // The valid indices are now 0 to 2 for erasing and 0 to 3 for inserting, so 3 and 5 are
        // both refused. Each refusal logs one warning and leaves the three passes as they were.
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        stage->erasePass(3);
        stage->insertPass(5, "ve", "fe", Vec2f(1.f, 1.f));
        osgLog().flushMessage();
        EXPECT_EQ(log.count("PostprocessingStage::erasePass: there is no pass 3"), 1u);
        EXPECT_EQ(log.count("PostprocessingStage::insertPass: index 5 lies past the 3 passes"), 1u);
    }
    EXPECT_EQ(passList(stage).size(), 3u);
    EXPECT_EQ(stage->getPassShader(7), nullptr);

    stage->clearPasses();
    EXPECT_EQ(stage->getNumPasses(), 0u);

    // Lists of unequal length (through field handles or a scene file): only passes with an
    // entry in every list count.
    auto handle = std::dynamic_pointer_cast<EditMFieldHandle<MFString>>(stage->editField("FragmentShaders"));
    ASSERT_NE(handle, nullptr);
    // Points to the stage's own list, so the passes added next appear in it. Editing it directly
    // bypasses the pass functions, which is how the lists can get out of step.
    MFString* fragments = handle->getField();
    stage->addPass("v0", "f0", Vec2f(1.f, 1.f));
    stage->addPass("v1", "f1", Vec2f(1.f, 1.f));
    // Leaves two vertex programs, one fragment program and two sizes. The shortest list decides,
    // so one pass counts. passList must not be called in this state, as it would index past the
    // fragment list.
    fragments->erase(fragments->begin() + 1);
    EXPECT_EQ(stage->getNumPasses(), 1u);
}

TEST(PostprocessingStages, PassOperationsRecordAChangeOfTheListsTheyTouch)
{
    PostprocessingStageRecPtr stage = PostprocessingStage::create();
    // Commits the changes from creation before the functor is attached, so that it reports only
    // what addPass does.
    commitChanges();
    BitVector seen = 0;
    // Changes reach the functor at the commit, not at the call that makes them. The masks are
    // combined with a bitwise or, so the result is the same whether the three lists are reported
    // together or in several calls.
    stage->addChangedFunctor([&seen](FieldContainer*, ConstFieldMaskArg which, UInt32) { seen |= which; }, "test");
    stage->addPass("v", "f", Vec2f(1.f, 1.f));
    commitChanges();
    // Both sides are limited to the three list bits: all of them must be present, while other bits
    // would not matter. A list edited without recording its change would be missing here.
    EXPECT_EQ(seen & (PostprocessingStage::VertexShadersFieldMask | PostprocessingStage::FragmentShadersFieldMask |
                      PostprocessingStage::PassSizesFieldMask),
              PostprocessingStage::VertexShadersFieldMask | PostprocessingStage::FragmentShadersFieldMask |
                  PostprocessingStage::PassSizesFieldMask);
}

} // namespace
