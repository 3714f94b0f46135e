// The point-cloud stage types without OpenGL: the parameter defaults the stages start
// with, their masks and binary forms, the pointer fields of the splatting data and the
// read-back stage (references, copies, release), their dump lines, and both native scene
// formats with values other than the defaults.
#include "SceneFileTestUtil.h"
#include "SceneGraphLogCapture.h"
#include "TestNodes.h"

#include "OSGAutoSplatsStage.h"
#include "OSGAutoSplatsStageData.h"
#include "OSGBinaryDataHandler.h"
#include "OSGCamerasAttachment.h"
#include "OSGChunkMaterial.h"
#include "OSGFboToPointCloudStage.h"
#include "OSGFboToPointCloudStageData.h"
#include "OSGFieldContainerFactory.h"
#include "OSGInstanceSelectorStage.h"
#include "OSGSceneFileHandler.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGThread.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

// The fifteen parameters both stages carry, as the text form writes them, with their
// defaults.
const std::vector<std::pair<const char*, const char*>>& parameterDefaults()
{
    // The table is static, so it is built once and the returned reference stays valid between
    // calls. Values are compared as text, so they must match what the field handle prints: a
    // string value carries its quotes, which is why the empty path is written as two quote
    // characters, and 0.0006 appears as 6e-04.
    static const std::vector<std::pair<const char*, const char*>> rows = {
        {"shaderPath", "\"\""},         {"kNeighborhood", "10"},    {"maxIterations", "7"},
        {"maxExpansionThreshold", "4"}, {"maxExpansionSteps", "3"}, {"binSize", "1"},
        {"lowPassFilterRadius", "1"},   {"gaussianMu", "0"},        {"gaussianSigma", "0.4"},
        {"splatSizeScale", "1.5"},      {"depthBias", "6e-04"},     {"useGridCulling", "false"},
        {"useCookTorrance", "false"},   {"roughness", "0.3"},       {"reflectance", "2"}};
    return rows;
}

// Reads a field by name and returns it in text form, so one loop can check strings, integers,
// floats and flags alike. A name the container has no field for gives "<missing>" instead of a
// null handle being used, and that lets a test assert that a field is absent.
std::string fieldText(FieldContainer* fc, const char* name)
{
    GetFieldHandlePtr handle = fc->getField(name);
    if(handle == nullptr)
        return "<missing>";
    std::string text;
    handle->pushValueToString(text);
    return text;
}

TEST(PointCloudStages, BothStagesStartWithTheSplattingDefaults)
{
    AutoSplatsStageRecPtr       splats   = AutoSplatsStage::create();
    InstanceSelectorStageRecPtr selector = InstanceSelectorStage::create();
    // Both types are held against the same rows, so a default changed in only one of the stages
    // fails here with the field's name in the message.
    for(const auto& row : parameterDefaults())
    {
        EXPECT_EQ(fieldText(splats, row.first), row.second) << row.first;
        EXPECT_EQ(fieldText(selector, row.first), row.second) << row.first;
    }
    EXPECT_EQ(splats->getCameraType(), 0);
    // cameraType is the one parameter of the splatting stage that the selector lacks. This is also
    // why the two types' NextFieldMask values differ by one bit.
    EXPECT_EQ(fieldText(selector, "cameraType"), "<missing>");
    EXPECT_FLOAT_EQ(splats->getDepthBias(), 0.0006f);

    // Each mask is one bit at the field's id, so these numbers pin the field order. The stages'
    // own fields start at bit 9 (0x200): fifteen shared parameters fill bits 9 to 23, where
    // reflectance is 0x800000, and cameraType takes bit 24. The data type starts at bit 5 (0x20).
    // Inserting a field in the middle would move every later mask and break these checks.
    EXPECT_EQ(AutoSplatsStage::ShaderPathFieldMask, 0x200u);
    EXPECT_EQ(AutoSplatsStage::CameraTypeFieldMask, 0x1000000u);
    EXPECT_EQ(AutoSplatsStage::NextFieldMask, BitVector(1) << 25);
    EXPECT_EQ(InstanceSelectorStage::ReflectanceFieldMask, 0x800000u);
    EXPECT_EQ(InstanceSelectorStage::NextFieldMask, 0x1000000u);
    EXPECT_EQ(AutoSplatsStageData::ActivePointSetPassFieldMask, 0x20u);
    EXPECT_EQ(AutoSplatsStageData::FrameBuffersFieldMask, 0x800000u);
    EXPECT_EQ(AutoSplatsStageData::NextFieldMask, BitVector(1) << 24);
    EXPECT_EQ(FboToPointCloudStage::DefaultShaderProgramPathFieldMask, 0x200u);
    EXPECT_EQ(FboToPointCloudStage::ColorTextureFieldMask, 0x800u);
    EXPECT_EQ(FboToPointCloudStage::NextFieldMask, 0x1000u);
}

TEST(PointCloudStages, TheBinaryFormCountsEachFieldOfTheMaskAndReadsAnyNonZeroByteAsTrue)
{
    AutoSplatsStageRecPtr stage = AutoSplatsStage::create();
    stage->setShaderPath("/shaders/");
    // The size for an empty mask is what is written without any field. Taking it as the base
    // leaves only the bytes of the fields themselves in the sums below.
    const SizeT parent = stage->getBinSize(0);
    // The path has 9 characters, and a string costs 5 bytes on top of its characters. A flag takes
    // 1 byte, and an integer and a float together take 4 + 4 = 8.
    EXPECT_EQ(stage->getBinSize(AutoSplatsStage::ShaderPathFieldMask), parent + 9 + 5);
    EXPECT_EQ(stage->getBinSize(AutoSplatsStage::UseGridCullingFieldMask), parent + 1);
    EXPECT_EQ(stage->getBinSize(AutoSplatsStage::KNeighborhoodFieldMask | AutoSplatsStage::DepthBiasFieldMask),
              parent + 8);

    InstanceSelectorStageRecPtr selector = InstanceSelectorStage::create();
    BitVector                   all      = 0;
    // Collects the bits of the selector's own fields only: starting at the first id after the
    // parent's and stopping before NextFieldId, it covers ids 9 to 23.
    for(UInt32 id = InstanceSelectorStage::ShaderPathFieldId; id < InstanceSelectorStage::NextFieldId; ++id)
        all |= BitVector(1) << id;
    // The path is still empty and costs just its 5 extra bytes. Twelve integers and floats at 4
    // bytes and two flags at 1 byte make up the rest: 5 + 48 + 2 = 55.
    EXPECT_EQ(selector->getBinSize(all), selector->getBinSize(0) + 5 + 12 * 4 + 2);

    // Every value set away from its default comes back; a byte 2 reads as true.
    const BitVector mask = AutoSplatsStage::NextFieldMask - AutoSplatsStage::ShaderPathFieldMask;
    // Subtracting the first field's bit from the bit past the last one sets every bit between:
    // 0x2000000 - 0x200 = 0x1FFFE00, bits 9 to 24. useCookTorrance is deliberately absent from the
    // setters below, so it is written as false and only the edited byte can make it true.
    stage->setKNeighborhood(12);
    stage->setMaxIterations(5);
    stage->setMaxExpansionThreshold(2.5f);
    stage->setMaxExpansionSteps(4);
    stage->setBinSize(3);
    stage->setLowPassFilterRadius(1.25f);
    stage->setGaussianMu(0.1f);
    stage->setGaussianSigma(0.5f);
    stage->setSplatSizeScale(2.f);
    stage->setDepthBias(0.001f);
    stage->setUseGridCulling(true);
    stage->setRoughness(0.7f);
    stage->setReflectance(1.5f);
    stage->setCameraType(1);
    MemoryBinaryDataHandler out;
    stage->copyToBin(out, mask);
    // This is a copy of the written data that can be edited before it is read back. The three
    // fields after useCookTorrance take 4 bytes each, 12 in all, so its single byte sits 13 from
    // the end. A new field behind it would shift that offset.
    std::vector<UInt8> bytes = out.getData();
    // useCookTorrance is the byte before roughness, reflectance and cameraType.
    bytes[bytes.size() - 13]   = 2;
    AutoSplatsStageRecPtr copy = AutoSplatsStage::create();
    // Clears the changes recorded by creating the containers. Without it the changed mask checked
    // below would not show just what copyFromBin recorded.
    commitChanges();
    MemoryBinaryDataHandler in(bytes);
    copy->copyFromBin(in, mask);
    EXPECT_EQ(copy->getChangedMask(), mask);
    // useCookTorrance is left out of the comparison, as the two stages now differ in it: false in
    // the source, true in the copy because of the edited byte.
    for(const char* field : {"shaderPath", "kNeighborhood", "maxIterations", "maxExpansionThreshold",
                             "maxExpansionSteps", "binSize", "lowPassFilterRadius", "gaussianMu", "gaussianSigma",
                             "splatSizeScale", "depthBias", "useGridCulling", "roughness", "reflectance", "cameraType"})
        EXPECT_EQ(fieldText(copy, field), fieldText(stage, field)) << field;
    EXPECT_TRUE(copy->getUseCookTorrance());
}

// Gives each test a fresh data container and one object for each of its three pointer lists. The
// members hold references of their own, so the tests compare reference counts with a value read
// beforehand and never with an absolute number.
class SplatsDataTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        data     = AutoSplatsStageData::create();
        program  = SimpleSHLChunk::create();
        material = ChunkMaterial::create();
        fbo      = FrameBufferObject::create();
        // Commits what the creation recorded, so a changed mask read in a test stems from that
        // test's own calls.
        commitChanges();
    }

    AutoSplatsStageDataRecPtr data;
    SimpleSHLChunkRecPtr      program;
    ChunkMaterialRecPtr       material;
    FrameBufferObjectRecPtr   fbo;
};

TEST_F(SplatsDataTest, ANewDataIsZeroWithEmptyLists)
{
    EXPECT_EQ(data->getActivePointSetPass(), 0);
    EXPECT_EQ(data->getCurrentIteration(), 0);
    EXPECT_EQ(data->getViewportSize(), Vec2f(0.f, 0.f));
    EXPECT_EQ(data->getViewportHistogramRatio(), Vec2f(0.f, 0.f));
    EXPECT_FLOAT_EQ(data->getInvDepthRange(), 0.f);
    EXPECT_TRUE(data->getMFShaderPrograms()->empty());
    EXPECT_TRUE(data->getMFMaterials()->empty());
    EXPECT_TRUE(data->getMFFrameBuffers()->empty());
    const SizeT parent = data->getBinSize(0);
    // A Vec2f is written as two 4-byte floats, an iteration number as one 4-byte integer.
    EXPECT_EQ(data->getBinSize(AutoSplatsStageData::ViewportSizeFieldMask), parent + 8);
    EXPECT_EQ(data->getBinSize(AutoSplatsStageData::CurrentIterationFieldMask), parent + 4);
}

TEST_F(SplatsDataTest, PointerListsCountReferencesAndIgnoreRemovalsOutsideThem)
{
    const Int32 before = program->getRefCount();
    data->pushToShaderPrograms(program);
    // The same object may be listed more than once, and each entry holds its own reference.
    // Removing by object takes out a single entry, so one entry and one reference remain
    // afterwards.
    data->pushToShaderPrograms(program);
    EXPECT_EQ(program->getRefCount(), before + 2);
    data->removeObjFromShaderPrograms(program);
    EXPECT_EQ(data->getMFShaderPrograms()->size(), 1u);
    EXPECT_EQ(program->getRefCount(), before + 1);

    data->pushToMaterials(material);
    // Committing here empties the changed mask. The two removals that follow have no target, since
    // index 1 is past the only material and the frame buffer was never added, so the mask must
    // still be zero: a refused removal records no change.
    commitChanges();
    data->removeFromMaterials(1);
    data->removeObjFromFrameBuffers(fbo);
    EXPECT_EQ(data->getChangedMask(), 0u);
    EXPECT_EQ(data->getMFMaterials()->size(), 1u);

    AutoSplatsStageDataRecPtr other   = AutoSplatsStageData::create();
    ChunkMaterialRecPtr       second  = ChunkMaterial::create();
    // The count already includes the entry in data. Pushing to the other list adds one, and the
    // assignment drops the old entry of data and adds a new one, which nets to counted + 1.
    const Int32               counted = material->getRefCount();
    // Putting the new material first moves the old one from index 0 to 1, so the check below tells
    // a replaced list from one that was merely appended to.
    other->pushToMaterials(second);
    other->pushToMaterials(material);
    data->assignMaterials(*other->getMFMaterials());
    ASSERT_EQ(data->getMFMaterials()->size(), 2u);
    EXPECT_EQ(data->getMaterials(0), second);
    EXPECT_EQ(data->getMaterials(1), material);
    EXPECT_EQ(material->getRefCount(), counted + 1) << "one reference dropped, two taken";
}

TEST_F(SplatsDataTest, CopiesShareTheListsAndReleasingTheLinksEmptiesThem)
{
    for(int i = 0; i < 3; ++i)
        data->pushToFrameBuffers(fbo);
    data->pushToShaderPrograms(program);
    data->pushToMaterials(material);
    // Read after the pushes, so the three entries in data are part of this number.
    const Int32 fboRefs = fbo->getRefCount();

    FieldContainerTransitPtr copied = data->shallowCopy();
    // Only looks at the copy through a raw pointer. The transit pointer keeps owning it, so the
    // copy and its references live until the end of the test.
    auto*                    copy   = dynamic_cast<AutoSplatsStageData*>(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getMFFrameBuffers()->size(), 3u);
    // The copy has its own list of three entries pointing to the same frame buffer object; the
    // object itself is not duplicated.
    EXPECT_EQ(fbo->getRefCount(), fboRefs + 3);
    EXPECT_EQ(copy->getShaderPrograms(0), program);

    // Separates the pushes from the release, so the list bits found afterwards come from
    // resolveLinks.
    commitChanges();
    data->resolveLinks();
    EXPECT_TRUE(data->getMFShaderPrograms()->empty());
    EXPECT_TRUE(data->getMFMaterials()->empty());
    EXPECT_TRUE(data->getMFFrameBuffers()->empty());
    const BitVector lists = AutoSplatsStageData::ShaderProgramsFieldMask | AutoSplatsStageData::MaterialsFieldMask |
                            AutoSplatsStageData::FrameBuffersFieldMask;
    EXPECT_EQ(data->getChangedMask() & lists, lists);
    // The copy added three references and data gave up its three, so the count is back at the
    // earlier value. The copy's list is untouched by the release.
    EXPECT_EQ(fbo->getRefCount(), fboRefs);
}

TEST(FboToPointCloudStage, TexturesAreCountedSharedByCopiesAndReleased)
{
    FboToPointCloudStageRecPtr stage = FboToPointCloudStage::create();
    EXPECT_EQ(stage->getDefaultShaderProgramPath(), "");
    EXPECT_EQ(stage->getViewDepthTexture(), nullptr);
    EXPECT_EQ(stage->getColorTexture(), nullptr);
    EXPECT_EQ(stage->getWorldPositions(), nullptr) << "nothing is read back before the first render";
    EXPECT_EQ(stage->getColors(), nullptr);
    EXPECT_EQ(stage->getNumPixels(), 0);

    TextureObjChunkRecPtr depth  = TextureObjChunk::create();
    TextureObjChunkRecPtr colour = TextureObjChunk::create();
    // Needed for the exact comparison after the first setter. The check after the second setter
    // masks out one bit, because the depth texture's bit is still set by then.
    commitChanges();
    stage->setViewDepthTexture(depth);
    EXPECT_EQ(stage->getChangedMask(), FboToPointCloudStage::ViewDepthTextureFieldMask);
    stage->setColorTexture(colour);
    EXPECT_EQ(stage->getChangedMask() & FboToPointCloudStage::ColorTextureFieldMask,
              FboToPointCloudStage::ColorTextureFieldMask);

    // Counts the local pointer and the stage's field. The copy adds one, and the stage's release
    // takes one away again, which leaves the copy's reference in place.
    const Int32              refs   = depth->getRefCount();
    FieldContainerTransitPtr copied = stage->shallowCopy();
    auto*                    copy   = dynamic_cast<FboToPointCloudStage*>(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getViewDepthTexture(), depth);
    EXPECT_EQ(copy->getColorTexture(), colour);
    EXPECT_EQ(depth->getRefCount(), refs + 1);

    stage->resolveLinks();
    EXPECT_EQ(stage->getViewDepthTexture(), nullptr);
    EXPECT_EQ(stage->getColorTexture(), nullptr);
    EXPECT_EQ(depth->getRefCount(), refs);
}

TEST(PointCloudStages, DumpWritesOneLineNamingTheType)
{
    FieldContainerRecPtr containers[] = {AutoSplatsStage::create(), AutoSplatsStageData::create(),
                                         InstanceSelectorStage::create(), FboToPointCloudStage::create(),
                                         FboToPointCloudStageData::create()};
    // The array owns the containers while the loop works on plain pointers.
    for(FieldContainer* fc : containers)
    {
        // A new capture for each container keeps the counts apart, so exactly one piece is
        // expected every time. The flush comes before the pieces are read.
        OSGTest::SceneGraphLogCapture log(LOG_LOG);
        fc->dump(3, 0xff);
        osgLog().flushMessage();
        ASSERT_EQ(log.pieces().size(), 1u) << fc->getType().getName();
        EXPECT_NE(log.pieces()[0].find("Dump " + fc->getType().getName() + " NI"), std::string::npos);
    }
}

// A scene holding each of the five types with values other than their defaults: the
// stages as cores, the two data types and the stages' inputs through a camera-list
// attachment (a list of any containers).
NodeTransitPtr makePointCloudScene()
{
    NodeTransitPtr root = OSGTest::makeNodeWith(Group::create().get());

    // This stage has to stay the first child: the round-trip test takes child 0 and casts its core
    // to this type.
    AutoSplatsStageRecPtr splats = AutoSplatsStage::create();
    splats->setShaderPath("/opt/vyr/Media/shader/");
    splats->setKNeighborhood(14);
    splats->setGaussianSigma(0.25f);
    splats->setUseGridCulling(true);
    splats->setCameraType(1);
    root->addChild(OSGTest::makeNodeWith(splats.get()));

    InstanceSelectorStageRecPtr selector = InstanceSelectorStage::create();
    selector->setBinSize(4);
    selector->setUseCookTorrance(true);
    root->addChild(OSGTest::makeNodeWith(selector.get()));

    FboToPointCloudStageRecPtr readBack = FboToPointCloudStage::create();
    TextureObjChunkRecPtr      depth    = TextureObjChunk::create();
    depth->setMinFilter(GL_NEAREST);
    readBack->setDefaultShaderProgramPath("shaders/");
    readBack->setViewDepthTexture(depth);
    TextureObjChunkRecPtr colour = TextureObjChunk::create();
    readBack->setColorTexture(colour);
    root->addChild(OSGTest::makeNodeWith(readBack.get()));

    AutoSplatsStageDataRecPtr data = AutoSplatsStageData::create();
    data->setViewportSize(Vec2f(640.f, 480.f));
    data->setCurrentIteration(3);
    data->setInvDepthRange(0.01f);
    // The same program is referenced from the data's list and from the material's chunks, so the
    // scene contains a shared container and not only a plain tree.
    SimpleSHLChunkRecPtr program = SimpleSHLChunk::create();
    program->setVertexProgram("void main() {}");
    data->pushToShaderPrograms(program);
    // A null entry in a pointer list is part of the scene too, and the list has two entries
    // because of it.
    data->pushToShaderPrograms(nullptr);
    ChunkMaterialRecPtr material = ChunkMaterial::create();
    material->addChunk(program);
    data->pushToMaterials(material);
    FrameBufferObjectRecPtr fbo = FrameBufferObject::create();
    data->pushToFrameBuffers(fbo);

    CamerasAttachmentRecPtr held = CamerasAttachment::create();
    held->pushToCameras(data);
    FboToPointCloudStageDataRecPtr readBackData = FboToPointCloudStageData::create();
    held->pushToCameras(readBackData);
    root->addAttachment(held);
    return root;
}

TEST(PointCloudStages, EveryTypeComesBackFromBothNativeFormats)
{
    VyrTest::TempDir folder;
    NodeRecPtr       scene = makePointCloudScene();
    for(const char* suffix : {".osb", ".osg"})
    {
        SCOPED_TRACE(suffix);
        const std::string             path = folder.file(std::string("pointclouds") + suffix);
        // Created before writing, so warnings from the write and from the read both land in it.
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        ASSERT_TRUE(SceneFileHandler::the()->write(scene, path.c_str()));
        NodeRecPtr copy = SceneFileHandler::the()->read(path.c_str());
        ASSERT_NE(copy, nullptr) << (log.pieces().empty() ? "" : log.pieces().front());
        EXPECT_EQ(OSGTest::compareGraphs(scene, copy), std::vector<std::string>());
        // The streamed message is evaluated only when the check fails, and then there is at least
        // one piece, so front() is not called on an empty list.
        EXPECT_TRUE(log.pieces().empty()) << log.pieces().front();
        auto* splats = dynamic_cast<AutoSplatsStage*>(copy->getChild(0)->getCore());
        ASSERT_NE(splats, nullptr);
        EXPECT_EQ(splats->getCameraType(), 1);
        EXPECT_EQ(splats->getShaderPath(), "/opt/vyr/Media/shader/");
    }
}

} // namespace
