// Every type of the library, with values other than its defaults and with its pointer
// fields and attachments in use, comes back from both native scene formats: the graph
// read back matches the one written field by field, shared containers staying shared.
#include "SceneFileTestUtil.h"
#include "SceneGraphLogCapture.h"
#include "TestNodes.h"

#include "OSGBlendSeparateChunk.h"
#include "OSGCamerasAttachment.h"
#include "OSGChunkMaterial.h"
#include "OSGColorLensStage.h"
#include "OSGColorLensStageData.h"
#include "OSGColorMappingStage.h"
#include "OSGColorMappingStageData.h"
#include "OSGDeferredMappingStage.h"
#include "OSGDMLightChunk.h"
#include "OSGFilenameAttachment.h"
#include "OSGForwardStage.h"
#include "OSGGBufferStage.h"
#include "OSGHDRWithPostprocessingStage.h"
#include "OSGInvariantTransform.h"
#include "OSGLastVisibleTimeTrackingGroup.h"
#include "OSGMaterialGroup.h"
#include "OSGPerspectiveCamera.h"
#include "OSGPointLight.h"
#include "OSGPostprocessingStage.h"
#include "OSGSceneFileHandler.h"
#include "OSGSimpleStatisticsForeground.h"
#include "OSGSolidBackground.h"
#include "OSGTestingStage.h"
#include "OSGTextureObjChunk.h"
#include "OSGTransform.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

using OSGTest::makeNodeWith;

// A scene with one of each type.
NodeTransitPtr makeScene()
{
    // The order of the addChild() calls on root is part of the contract with the test below, which
    // picks children by index: 0 is the beacon, 4 the material group, 7 the G-buffer stage and 10
    // the deferred stage. A new child belongs at the end, or those numbers must change.
    NodeTransitPtr root = makeNodeWith(Group::create().get());

    TransformRecPtr beaconCore = Transform::create();
    Matrix          m;
    m.setTranslate(1.f, 2.f, 3.f);
    beaconCore->setMatrix(m);
    NodeRecPtr beacon = makeNodeWith(beaconCore.get());
    root->addChild(beacon);

    PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
    // The camera points back into the graph it is stored with. Lights further down use the same
    // beacon, so the reader must resolve several references to one node.
    camera->setBeacon(beacon);
    CamerasAttachmentRecPtr cameras = CamerasAttachment::create();
    cameras->pushToCameras(camera);
    // A transform, not a camera: the field takes other containers too. This one is also the core
    // of the beacon node, so it is reached by two paths.
    cameras->pushToCameras(beaconCore);
    root->addAttachment(cameras);
    FilenameAttachmentRecPtr filename = FilenameAttachment::create();
    // Blanks and quotes inside the value test that the text format escapes strings when writing
    // and undoes it when reading.
    filename->setFilename("/data/scenes/a scene \"quoted\".osb");
    root->addAttachment(filename);

    ForwardStageRecPtr    forward    = ForwardStage::create();
    SolidBackgroundRecPtr background = SolidBackground::create();
    background->setColor(Color3f(0.f, 1.f, 0.f));
    forward->setBackground(background);
    forward->setInheritedTarget(true);
    SimpleStatisticsForegroundRecPtr statistics = SimpleStatisticsForeground::create();
    forward->pushToForegrounds(statistics);
    NodeRecPtr forwardNode = makeNodeWith(forward.get());
    root->addChild(forwardNode);

    TestingStageRecPtr               testing = TestingStage::create();
    SimpleStatisticsForegroundRecPtr shared  = SimpleStatisticsForeground::create();
    testing->pushToForegrounds(shared);
    SimpleStatisticsForegroundRecPtr another = SimpleStatisticsForeground::create();
    testing->pushToForegrounds(another);
    // The list is now shared, another, shared. The copy must keep the order and the repeat, with
    // entries 0 and 2 being one container and entry 1 a different one.
    testing->pushToForegrounds(shared);
    // Goes below the forward stage's node and not below root, so it takes no index among root's
    // children.
    forwardNode->addChild(makeNodeWith(testing.get()));

    InvariantTransformRecPtr invariant = InvariantTransform::create();
    invariant->setRelativeToScreenSize(true);
    root->addChild(makeNodeWith(invariant.get()));

    LastVisibleTimeTrackingGroupRecPtr tracking = LastVisibleTimeTrackingGroup::create();
    // Far above 4294967295, the largest 32-bit value, so a time stamp cut to 32 bits on the way
    // would come back changed.
    tracking->setTimeStamp(UInt64(1700000000123ull));
    root->addChild(makeNodeWith(tracking.get()));

    BlendSeparateChunkRecPtr blend = BlendSeparateChunk::create();
    blend->setSrcFactor(GL_ONE);
    blend->setDestFactor(GL_ONE);
    blend->setEquation(GL_FUNC_ADD);
    // Differs from the colour equation set above, so mixing up the two fields would show.
    blend->setAlphaEquation(GL_MAX);
    blend->setAlphaSrcFactor(GL_ONE);
    blend->setAlphaDestFactor(GL_ONE);
    DMLightChunkRecPtr light = DMLightChunk::create();
    // 3.5, like the colour values in the next line, is exact in binary, so going through decimal
    // text costs no precision.
    light->setEffectiveRange(3.5f);
    light->setDiffuse(Color4f(0.25f, 0.5f, 0.75f, 1.f));
    light->setCutoff(30.f);
    light->setBeacon(beacon);
    ChunkMaterialRecPtr material = ChunkMaterial::create();
    // The blend and light chunks are used again by the deferred stage data at the end, and the
    // material by three stage data containers.
    material->addChunk(blend);
    material->addChunk(light);
    MaterialGroupRecPtr materialGroup = MaterialGroup::create();
    materialGroup->setMaterial(material);
    root->addChild(makeNodeWith(materialGroup.get()));

    ColorMappingStageRecPtr colorMapping = ColorMappingStage::create();
    colorMapping->setShaderPath("/usr/share/vyr/shader/");
    colorMapping->setColorMappingMin(-2.5f);
    colorMapping->setInvColorMappingSpan(0.25f);
    colorMapping->setColorMappingBanding(true);
    colorMapping->setColorMappingNumBands(4);
    colorMapping->setUpdateGBuffer(false);
    // The edit functions return a reference to the stored string, so the assignment writes
    // straight into the field.
    colorMapping->editColorMappedAttribute() = "TexCoord3";
    colorMapping->editColorMappedComponent() = "w";
    TextureObjChunkRecPtr colorMap           = TextureObjChunk::create();
    colorMapping->setColorMapTexture(colorMap);
    root->addChild(makeNodeWith(colorMapping.get()));

    // Stage data is no node core; the cameras attachment holds any container.
    ColorMappingStageDataRecPtr data = ColorMappingStageData::create();
    data->setWidth(640);
    data->setHeight(480);
    data->setColorMappingMaterial(material);
    cameras->pushToCameras(data);
    // The counted pointer, though only a temporary, holds the new container until the push is
    // done.
    cameras->pushToCameras(ColorLensStageDataRecPtr(ColorLensStageData::create()));

    ColorLensStageRecPtr lens = ColorLensStage::create();
    lens->setBackground(background);
    lens->setCamera(camera);
    // Two entries in a multi field, so their number and order have to survive as well as their
    // values.
    lens->editMFPixelFormats()->push_back(GL_RGBA32F);
    lens->editMFPixelFormats()->push_back(GL_RGBA8);
    lens->setScale(0.5f);
    lens->setDefaultShaderProgramPath("/usr/share/vyr/shader/");
    lens->setUseOwnPostProcessingStage(false);
    root->addChild(makeNodeWith(lens.get()));

    GBufferStageRecPtr gBuffer = GBufferStage::create();
    gBuffer->addRenderTarget("VIEW_SPACE_NORMAL", "", 0);
    // Each addRenderTarget() call also adds a pixel format. The test reads this second target back
    // as define "USER_DEFINED_2_SLOT " and format 0x881A, the number behind the name given here.
    gBuffer->addRenderTarget("USER_DEFINED", "GL_RGBA16F_ARB", 2);
    // Index 1 is the target just added; it exists only after both addRenderTarget() calls.
    gBuffer->getRenderTargets(1)->setReadBack(true);
    gBuffer->setCamera(camera);
    gBuffer->setBackground(background);
    gBuffer->setUseOwnPostProcessingStage(false);
    gBuffer->setReadBack(true);
    gBuffer->setNumUserDefined(1);
    ShaderProgramChunkRecPtr program  = ShaderProgramChunk::create();
    ShaderProgramRecPtr      fragment = ShaderProgram::createFragmentShader();
    fragment->setProgram("void main() {}\n");
    program->addShader(fragment);
    // The same program chunk later serves the deferred stage in three fields, which makes four
    // references to one container across two stages.
    gBuffer->setShaderProgram(program);
    root->addChild(makeNodeWith(gBuffer.get()));

    HDRWithPostprocessingStageRecPtr hdr = HDRWithPostprocessingStage::create();
    hdr->setExposure(2.5f);
    hdr->setBufferFormat(GL_RGBA32F);
    hdr->setShaderPath("/media/shader/");
    hdr->setAmbientOcclusion(false);
    hdr->setCombineBlend(true);
    root->addChild(makeNodeWith(hdr.get()));

    PostprocessingStageRecPtr post = PostprocessingStage::create();
    post->addPass("void main() {}", "uniform sampler2D PostSceneColorTex;", Vec2f(0.5f, 0.25f));
    // The empty first string is deliberate input: it must come back as an entry of its own, or the
    // values of the passes would no longer line up.
    post->addPass("", "uniform sampler2D PostPass0ColorTex;", Vec2f(1.f, 1.f));
    post->setColorBufferFormat(GL_RGBA16F);
    post->setUseDepthTextureBuffer(true);
    root->addChild(makeNodeWith(post.get()));

    HDRWithPostprocessingStageDataRecPtr hdrData = HDRWithPostprocessingStageData::create();
    hdrData->setWidth(801);
    hdrData->setToneMappingMaterial(material);
    PostprocessingStageDataRecPtr postData = PostprocessingStageData::create();
    postData->setHeight(601);
    postData->pushToShaderMaterials(material);
    postData->setCamera(camera);
    cameras->pushToCameras(hdrData);
    cameras->pushToCameras(postData);
    DeferredMappingStageRecPtr deferred = DeferredMappingStage::create();
    deferred->editMFPixelFormats()->push_back(GL_RGBA);
    deferred->editMFPixelTypes()->push_back(GL_FLOAT);
    deferred->setGBufferProgram(program);
    deferred->setAmbientProgram(program);
    deferred->pushToLightPrograms(program);
    PointLightRecPtr point = PointLight::create();
    point->setBeacon(beacon);
    deferred->pushToLights(point);
    deferred->setCamera(camera);
    root->addChild(makeNodeWith(deferred.get()));

    // Stage data is no node core; the cameras attachment holds any container.
    DeferredMappingStageDataRecPtr shading = DeferredMappingStageData::create();
    // Blend and light are already in the material's chunk list, so here the file has to refer to
    // them instead of holding second copies.
    shading->setBlendChunk(blend);
    shading->pushToLightChunks(light);
    cameras->pushToCameras(shading);
    // Ownership of root passes to the caller. The local counted pointers end here, so what was
    // built lives on only through references held in the graph.
    return root;
}

TEST(SceneFileRoundTrip, EveryTypeComesBackFromBothNativeFormats)
{
    VyrTest::TempDir folder;
    // Built once and written twice, so both formats are measured against the same original.
    NodeRecPtr       scene = makeScene();
    // The suffix selects the writer and the reader: .osb is OpenSG's binary format and .osg its
    // text format.
    for(const char* suffix : {".osb", ".osg"})
    {
        SCOPED_TRACE(suffix);
        const std::string             path = folder.file(std::string("stages") + suffix);
        // Starts before the write, so warnings from writing and from reading both land in it, and
        // anew for each suffix.
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        ASSERT_TRUE(SceneFileHandler::the()->write(scene, path.c_str()));
        NodeRecPtr copy = SceneFileHandler::the()->read(path.c_str());
        // front() is not allowed on an empty list, and a failed read may have logged nothing,
        // hence the test for empty pieces.
        ASSERT_NE(copy, nullptr) << (log.pieces().empty() ? "" : log.pieces().front());
        // The comparison returns its findings as strings. Expecting an empty list makes a failure
        // print the differences themselves.
        EXPECT_EQ(OSGTest::compareGraphs(scene, copy), std::vector<std::string>());
        // The message after the check is evaluated only on failure, when there is at least one
        // piece, so front() needs no guard here.
        EXPECT_TRUE(log.pieces().empty()) << log.pieces().front();

        // Spot checks on the types that other code reads directly.
        auto* filename = dynamic_cast<FilenameAttachment*>(copy->findAttachment(FilenameAttachmentBase::_type, 0));
        ASSERT_NE(filename, nullptr);
        EXPECT_EQ(filename->getFilename(), "/data/scenes/a scene \"quoted\".osb");
        // Index 4 counts root's children in makeScene(): beacon, forward, invariant, tracking,
        // material group.
        auto* material = dynamic_cast<MaterialGroup*>(copy->getChild(4)->getCore());
        ASSERT_NE(material, nullptr);
        auto* chunks = dynamic_cast<ChunkMaterial*>(material->getMaterial());
        ASSERT_NE(chunks, nullptr);
        // Looks the chunk up by its state chunk class, the way code holding only a material would,
        // and not by its position in the list.
        auto* light = dynamic_cast<DMLightChunk*>(chunks->find(*DMLightChunk::getStaticClass()));
        ASSERT_NE(light, nullptr);
        // Compares node pointers: the light must refer to the node that was read as child 0, not
        // to a second copy of it.
        EXPECT_EQ(light->getBeacon(), copy->getChild(0));
        EXPECT_FLOAT_EQ(light->getEffectiveRange(), 3.5f);

        auto* gBuffer = dynamic_cast<GBufferStage*>(copy->getChild(7)->getCore());
        ASSERT_NE(gBuffer, nullptr);
        ASSERT_EQ(gBuffer->getMFRenderTargets()->size(), 2u);
        // The blank at the end belongs to the define's text and has to come back with it.
        EXPECT_EQ(gBuffer->getRenderTargets(1)->getDefine(), "USER_DEFINED_2_SLOT ");
        EXPECT_EQ(gBuffer->getRenderTargets(1)->getRenderTargetType(), 7);
        ASSERT_EQ(gBuffer->getMFPixelFormats()->size(), 2u);
        EXPECT_EQ(gBuffer->getPixelFormats(1), GLenum(0x881A));

        auto* deferred = dynamic_cast<DeferredMappingStage*>(copy->getChild(10)->getCore());
        ASSERT_NE(deferred, nullptr);
        ASSERT_EQ(deferred->getMFLights()->size(), 1u);
        // Pointer equality again: equal contents in two separate programs would not be enough.
        EXPECT_EQ(deferred->getGBufferProgram(), deferred->getLightPrograms(0)) << "shared programs stay shared";
    }
}

} // namespace
