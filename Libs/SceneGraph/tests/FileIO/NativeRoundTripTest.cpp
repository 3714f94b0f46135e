// Scenes written in the native formats and read back are the same graph: every stored
// field of every type, names, attachments, shared containers and weak pointers.
#include "OSGFieldContainerFactory.h"
#include "OSGFileIOTestCore.h"
#include "OSGGroup.h"
#include "OSGKindsTestContainer.h"
#include "OSGName.h"
#include "OSGSceneFileHandler.h"
#include "OSGSharedObjectHandler.h"
#include "OSGTestAttachment.h"
#include "OSGTransform.h"

#include "SceneFileTestUtil.h"
#include "SceneGraphLogCapture.h"
#include "TestNodes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace OSG;

namespace
{

using OSGTest::makeNamedGroup;
using OSGTest::makeNode;

// The layout a scene model saves, with a bit of everything below it.
struct SampleScene : OSGTest::ModelLayout
{
    // The scene holds this node as a child of beacons; the kinds container and the core only point
    // at it, which makes it the target of the weak pointer checks.
    NodeRecPtr               beacon;
    NodeRecPtr               outside; // not part of the scene
    FileIOTestCoreRecPtr     core;
    KindsTestContainerRecPtr kinds;
    TestAttachmentRecPtr     label;

    // The base class has already built root, scene, beacons and data when this body runs. The
    // tests find nodes by child index, so the order of the addChild calls matters: model has to
    // land at index 2 of scene, and first and second at 0 and 1 of data.
    SampleScene()
    {
        TransformRecPtr lightPose = Transform::create();
        Matrix          pose;
        // 1.5 and -2.25 are exact in binary, but 1e-7f is not: a text writer that rounds to a few
        // fixed decimals would turn it into zero.
        pose.setTranslate(1.5f, -2.25f, 1e-7f);
        lightPose->setMatrix(pose);
        beacon = makeNode(lightPose, "Headlight beacon");
        beacons->addChild(beacon);

        kinds = KindsTestContainer::create();
        // Quote, line break, backslash, # and } all mean something in the text format, so this
        // value survives there only if it is escaped on writing and unescaped on reading.
        kinds->setText("a \"quoted\"\nline\\ with # and } in it");
        kinds->setCount(-12);
        // Infinity has no ordinary decimal form, so the text format has to carry it in a way its
        // reader also accepts.
        kinds->setRatio(-std::numeric_limits<Real32>::infinity());
        kinds->setFlag(false);
        // 48 set bits, so a path that squeezes the value through 32 bits loses the upper 16.
        kinds->setBig(0xFFFFFFFFFFFFull);
        kinds->setFormat(0x8814);
        // An empty string is still an element: dropping it would leave two names instead of three
        // and shift the others.
        kinds->editMFNames()->push_back("");
        kinds->editMFNames()->push_back("two words, comma");
        kinds->editMFNames()->push_back("line\nbreak");
        kinds->editMFPoints()->push_back(Pnt3f(1, 2, 3));
        kinds->editMFFormats()->push_back(0x1908);
        KindsTestContainerRecPtr inner = KindsTestContainer::create();
        // The same container is referenced once here and twice in the list below, with a null
        // between. Reading has to give one object for all three references and keep the null at
        // index 1.
        kinds->setSingle(inner);
        kinds->pushToMany(inner);
        kinds->pushToMany(nullptr);
        kinds->pushToMany(inner);
        kinds->setWatched(beacon);

        label = TestAttachment::create();
        label->setLabel("shared label");

        core = FileIOTestCore::create();
        core->setLabel("mesh");
        core->setRotation(Quaternion(Vec3f(0, 1, 0), 0.5f));
        core->editBox().setBounds(Pnt3f(-1, -2, -3), Pnt3f(4, 5, 6));
        core->setMode(0x0005);
        for(UInt32 i = 0; i < 100; ++i)
        {
            Real32 f = static_cast<Real32>(i);
            // Thirds have no finite binary or decimal form, so the text needs enough digits to
            // give back the same float. For i = 0 the last coordinate is negative zero.
            core->editMFPositions()->push_back(Pnt3f(f, f * 0.5f, -f / 3));
            core->editMFNormals()->push_back(Vec3f(0, 0, 1));
            core->editMFColors()->push_back(Color4f(f / 100, 0.25f, 1, 0.5f));
            core->editMFColorBytes()->push_back(Color3ub(static_cast<UInt8>(i), 7, 255));
            // Runs from 99 down to 0, so a stored order that got reversed or sorted shows up.
            core->editMFIndices()->push_back(99 - i);
            core->editMFTypes()->push_back(static_cast<UInt8>(i % 10));
            core->editMFWeights()->push_back(1.0 / (f + 1));
            // The minus works on an unsigned value and wraps; the cast keeps the low 16 bits. For
            // i = 5 that is 4294967291, or 0xFFFB in 16 bits, which is -5.
            core->editMFOffsets()->push_back(static_cast<Int16>(-i));
        }
        Matrix scale;
        scale.setScale(2.0f);
        core->editMFMatrices()->push_back(scale);
        // NaN is unequal to itself, so a plain == on the doubles would report a difference here
        // even after a perfect round trip.
        core->editMFWeights()->push_back(std::numeric_limits<Real64>::quiet_NaN());
        // The smallest positive double, which becomes zero wherever denormal numbers are flushed.
        core->editMFWeights()->push_back(std::numeric_limits<Real64>::denorm_min());
        core->setPayload(kinds);
        // The list becomes kinds, label, kinds. Together with the payload, kinds is referenced
        // three times, and the sharing test compares payload, index 0 and index 2.
        core->pushToShared(kinds);
        core->pushToShared(label);
        core->pushToShared(kinds);
        core->setBeacon(beacon);
        core->pushToWatched(beacon);
        // Points from a core back up to the root above it, so the reference closes a loop in the
        // graph that writer and reader must get through.
        core->pushToWatched(root);
        setName(core.get(), "mesh core");

        // One core and one attachment under two nodes each.
        TransformRecPtr modelPose = Transform::create();
        NodeRecPtr      model     = makeNode(modelPose, "model");
        scene->addChild(model);
        model->addChild(makeNode(core, "part A"));
        model->addChild(makeNode(core, "part B"));
        // Has neither name nor core, so the absence of both has to come back as well.
        NodeRecPtr unnamed = Node::create();
        model->addChild(unnamed);

        NodeRecPtr first  = makeNamedGroup("first data");
        NodeRecPtr second = makeNamedGroup("second data");
        // The same attachment sits under binding 3 on this node and under the default binding on
        // the next one, so the binding belongs to the node's entry and must be stored there.
        first->addAttachment(label, 3);
        second->addAttachment(label);
        data->addChild(first);
        data->addChild(second);

        outside = makeNamedGroup("outside");
    }
};

class NativeRoundTrip : public ::testing::TestWithParam<const char*>
{
  protected:
    // The handler is given only a path, so the parameter used as suffix is what selects the format
    // to write.
    std::string file(const std::string& stem) const { return _folder.file(stem + "." + GetParam()); }

    // Uses EXPECT because the ASSERT macros need a function returning void. After a failed write
    // the read is still tried, so callers check the result for null before using it.
    NodeTransitPtr roundTrip(Node* root, const std::string& stem = "scene")
    {
        std::string path = file(stem);
        EXPECT_TRUE(SceneFileHandler::the()->write(root, path.c_str()));
        return SceneFileHandler::the()->read(path.c_str());
    }

    VyrTest::TempDir _folder;
};

TEST_P(NativeRoundTrip, EveryStoredFieldNameAndAttachmentComesBack)
{
    SampleScene scene;
    NodeRecPtr  copy = roundTrip(scene.root);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, scene.root);
    // The comparison returns a list of differences; comparing it with an empty list makes a
    // failure print them.
    EXPECT_EQ(OSGTest::compareGraphs(scene.root, copy), std::vector<std::string>());

    ASSERT_NE(getName(copy), nullptr);
    EXPECT_STREQ(getName(copy), "FILE_ROOT");
    EXPECT_EQ(copy->getParent(), nullptr);
    Node* model = copy->getChild(0)->getChild(2);
    EXPECT_STREQ(getName(model), "model");
    EXPECT_EQ(getName(model->getChild(2)), nullptr); // no name stays no name
    EXPECT_EQ(model->getChild(0)->getParent(), model);
}

TEST_P(NativeRoundTrip, SharedContainersStaySharedAndWeakPointersSurvive)
{
    SampleScene scene;
    NodeRecPtr  copy = roundTrip(scene.root);
    ASSERT_NE(copy, nullptr);
    Node* model = copy->getChild(0)->getChild(2);
    auto* core  = dynamic_cast<FileIOTestCore*>(model->getChild(0)->getCore());
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(model->getChild(1)->getCore(), core);
    EXPECT_EQ(core->getPayload(), core->getShared(0));
    EXPECT_EQ(core->getShared(0), core->getShared(2));

    Node* data = copy->getChild(1);
    EXPECT_EQ(data->getChild(0)->findAttachment(TestAttachment::getClassType(), 3),
              data->getChild(1)->findAttachment(TestAttachment::getClassType(), 0));
    // Reaches the label by a third way, through the core's list, so sharing must hold between a
    // pointer field and the attachments of nodes.
    EXPECT_EQ(core->getShared(1), data->getChild(1)->findAttachment(TestAttachment::getClassType()));

    Node* beacon = copy->getChild(0)->getChild(0)->getChild(0);
    EXPECT_EQ(core->getBeacon(), beacon);
    // The pointer to the old root has to lead to the new root, not to the scene that was written.
    EXPECT_EQ(core->getWatched(1), copy.get());
    // Only the scene holds the beacon: the weak pointer does not keep it alive.
    copy->getChild(0)->getChild(0)->clearChildren();
    EXPECT_EQ(core->getBeacon(), nullptr);
}

TEST_P(NativeRoundTrip, WeakPointersOutsideTheSceneReadAsNull)
{
    SampleScene scene;
    // Replaces the beacon set by the sample scene with a living node that cannot be reached from
    // the written root through children.
    scene.core->setBeacon(scene.outside);
    NodeRecPtr copy = roundTrip(scene.root);
    ASSERT_NE(copy, nullptr);
    auto* core = dynamic_cast<FileIOTestCore*>(copy->getChild(0)->getChild(2)->getChild(0)->getCore());
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->getBeacon(), nullptr);
    // One target outside the scene must not cost the other weak pointers theirs.
    EXPECT_EQ(core->getWatched(0), copy->getChild(0)->getChild(0)->getChild(0));
}

TEST_P(NativeRoundTrip, EachReadBuildsANewScene)
{
    SampleScene scene;
    std::string path = file("twice");
    ASSERT_TRUE(SceneFileHandler::the()->write(scene.root, path.c_str()));
    NodeRecPtr first  = SceneFileHandler::the()->read(path.c_str());
    NodeRecPtr second = SceneFileHandler::the()->read(path.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->getChild(0), second->getChild(0));
    EXPECT_EQ(OSGTest::compareGraphs(first, second), std::vector<std::string>());
}

TEST_P(NativeRoundTrip, ASubtreeWritesItsNodeAsRoot)
{
    SampleScene scene;
    Node*       model = scene.root->getChild(0)->getChild(2);
    NodeRecPtr  copy  = roundTrip(model, "subtree");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(getName(copy), "model");
    EXPECT_EQ(copy->getParent(), nullptr);
    // Writing a subtree must leave it attached to its parent in the original scene.
    EXPECT_EQ(model->getParent(), scene.root->getChild(0));
    EXPECT_EQ(copy->getNChildren(), 3u);
}

TEST_P(NativeRoundTrip, AStringEndsAtItsFirstZeroByte)
{
    NodeRecPtr root = Node::create();
    // The length is needed: 6 letters, the zero byte and 5 letters make 12. Without it the string
    // would already end at the zero here, and the test would prove nothing.
    setName(root, std::string("before\0after", 12));
    NodeRecPtr copy = roundTrip(root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(getName(copy)), "before");
}

TEST_P(NativeRoundTrip, ATypeOfALibraryLoadedLaterRoundTrips)
{
    // Has to come before createContainer, which looks the type up by name and can find it only
    // once the library has registered it.
    ASSERT_NE(SharedObjectHandler::the()->getSharedObject(OSG_TEST_LIB_FileIO), nullptr);
    FieldContainerRecPtr core = FieldContainerFactory::the()->createContainer("FileIOPluginCore");
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(core->editField("payload")->pushValueFromString("-7"));
    ASSERT_TRUE(core->editField("points")->pushValueFromString("1 2 3, 4.5 5.5 6.5"));
    ASSERT_TRUE(core->editField("caption")->pushValueFromString("\"from a plug-in\""));

    NodeRecPtr root = makeNamedGroup("FILE_ROOT");
    NodeRecPtr node = makeNode(dynamic_cast<NodeCore*>(core.get()), "plug-in data");
    root->addChild(node);
    EditFieldHandlePtr linkHandle = core->editField("link");
    // The raw pointer is valid only as long as linkHandle owns the handle.
    auto*              link       = dynamic_cast<EditFCPtrSFieldHandle*>(linkHandle.get());
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->set(root));

    NodeRecPtr copy = roundTrip(root, "plugin");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(OSGTest::compareGraphs(root, copy), std::vector<std::string>());
    NodeCore* readCore = copy->getChild(0)->getCore();
    ASSERT_NE(readCore, nullptr);
    EXPECT_EQ(readCore->getType().getName(), "FileIOPluginCore");
    std::string points;
    readCore->getField("points")->pushValueToString(points);
    EXPECT_EQ(points, "1 2 3, 4.5 5.5 6.5");
}

TEST_P(NativeRoundTrip, InternalFieldsAreNotStored)
{
    NodeRecPtr           root = Node::create();
    FileIOTestCoreRecPtr core = FileIOTestCore::create();
    // 5 differs from the -1 expected after reading, so a counter that got stored would be noticed.
    core->setRunCounter(5);
    root->setCore(core);
    NodeRecPtr copy = roundTrip(root, "internal");
    ASSERT_NE(copy, nullptr);
    auto* readCore = dynamic_cast<FileIOTestCore*>(copy->getCore());
    ASSERT_NE(readCore, nullptr);
    EXPECT_EQ(readCore->getRunCounter(), -1);
}

TEST_P(NativeRoundTrip, ALargeBulkFieldRoundTrips)
{
    NodeRecPtr           root = Node::create();
    FileIOTestCoreRecPtr core = FileIOTestCore::create();
    const UInt32         n    = 200000;
    MFPnt3f&             pos  = *core->editMFPositions();
    MFUInt32&            idx  = *core->editMFIndices();
    for(UInt32 i = 0; i < n; ++i)
    {
        // Each i stays below 2 to the power of 24 and so converts to float exactly. The 200000
        // points of 12 bytes make about 2.4 MB.
        pos.push_back(Pnt3f(static_cast<Real32>(i), 0.125f * static_cast<Real32>(i), -1e-3f * static_cast<Real32>(i)));
        idx.push_back(n - i);
    }
    root->setCore(core);
    NodeRecPtr copy = roundTrip(root, "bulk");
    ASSERT_NE(copy, nullptr);
    auto* readCore = dynamic_cast<FileIOTestCore*>(copy->getCore());
    ASSERT_NE(readCore, nullptr);
    EXPECT_TRUE(readCore->getMFPositions()->getValues() == pos.getValues());
    EXPECT_TRUE(readCore->getMFIndices()->getValues() == idx.getValues());
}

// Runs each TEST_P above once per suffix, so a new test there must hold for both formats.
INSTANTIATE_TEST_SUITE_P(Formats, NativeRoundTrip, ::testing::Values("osb", "osg"));

TEST(BinarySceneFile, WritingTheSameSceneTwiceGivesTheSameBytes)
{
    VyrTest::TempDir folder;
    SampleScene      scene;
    ASSERT_TRUE(SceneFileHandler::the()->write(scene.root, folder.file("a.osb").c_str()));
    ASSERT_TRUE(SceneFileHandler::the()->write(scene.root, folder.file("b.osb").c_str()));
    // Holds only if the output depends on the scene alone, not on the path, the time or what an
    // earlier write left behind.
    EXPECT_EQ(OSGTest::readBytes(folder.file("a.osb")), OSGTest::readBytes(folder.file("b.osb")));
}

TEST(AsciiSceneFile, AHandWrittenFileWithCommentsAndForwardReferencesReads)
{
    VyrTest::TempDir  folder;
    // Node @10 names @30, @20 and @40 before their blocks appear, so references can be resolved
    // only after later blocks are read. The text also mixes brace placement and has one \r\n line
    // end.
    const std::string text = "#VYR-OSG 1 ascii\n"
                             "# a comment between blocks\n"
                             "Node @10\n{\n    travMask = 0x3\n    children = @30 @20\n    attachments = 0:@40\n}\n"
                             "Node @20 { \n  core = @50\n}\n"
                             "Node @30\n{\n}\n"
                             "Name @40\n{\n    name = \"hand \\\"made\\\"\"\r\n}\n"
                             "Transform @50\n{\n    matrix = 1 0 0 5  0 1 0 6  0 0 1 7  0 0 0 1\n}\n";
    OSGTest::writeText(folder.file("hand.osg"), text);
    NodeRecPtr root = SceneFileHandler::the()->read(folder.file("hand.osg").c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(getName(root), "hand \"made\"");
    EXPECT_EQ(root->getTravMask(), 3u);
    ASSERT_EQ(root->getNChildren(), 2u);
    // Child 1 is @20, because the children follow the order of the list (@30 @20) and not that of
    // the blocks in the file.
    auto* transform = dynamic_cast<Transform*>(root->getChild(1)->getCore());
    ASSERT_NE(transform, nullptr);
    // The text lists the matrix row by row, while index 3 picks a column: the last numbers of the
    // four rows, 5, 6, 7 and 1.
    EXPECT_EQ(transform->getMatrix()[3], Vec4f(5, 6, 7, 1));
    EXPECT_EQ(root->getChild(0)->getCore(), nullptr);
}

} // namespace
