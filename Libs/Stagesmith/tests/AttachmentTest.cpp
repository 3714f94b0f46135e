// The camera-list and file-name attachments: found on a node by their type, the change
// records, references and copies of the camera list, and their binary size.
#include "OSGBinaryDataHandler.h"
#include "OSGCamerasAttachment.h"
#include "OSGChangeList.h"
#include "OSGFieldHandle.h"
#include "OSGFilenameAttachment.h"
#include "OSGGroup.h"
#include "OSGNode.h"
#include "OSGPerspectiveCamera.h"
#include "OSGThread.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

// Gives each test a fresh, empty camera list and two cameras. The fixture's pointers hold
// references of their own, so the tests compare reference counts with a value read beforehand and
// not with fixed numbers.
class AttachmentTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        cameras = CamerasAttachment::create();
        first   = PerspectiveCamera::create();
        second  = PerspectiveCamera::create();
        // Commits the records left by creation, so that a changed mask read in a test shows only
        // what the test did.
        commitChanges();
    }

    CamerasAttachmentRecPtr cameras;
    CameraRecPtr            first;
    CameraRecPtr            second;
};

// Two attachments of different types sit on one node under the same binding 0, and neither lookup
// may return the other.
TEST_F(AttachmentTest, EachAttachmentIsFoundOnItsNodeByItsOwnType)
{
    NodeRecPtr               node     = Node::create();
    FilenameAttachmentRecPtr filename = FilenameAttachment::create();
    filename->setFilename("/data/scenes/bunny.ply");
    node->addAttachment(filename);
    node->addAttachment(cameras);

    Attachment* found = node->findAttachment(FilenameAttachmentBase::_type, 0);
    // Stops the test here if the type is wrong, since the next line casts without a check.
    ASSERT_NE(dynamic_cast<FilenameAttachment*>(found), nullptr);
    EXPECT_EQ(static_cast<FilenameAttachment*>(found)->getFilename(), "/data/scenes/bunny.ply");
    EXPECT_EQ(node->findAttachment(CamerasAttachmentBase::_type, 0), cameras);

    // A node without attachments must give null and not an entry from another node.
    NodeRecPtr bare = Node::create();
    EXPECT_EQ(bare->findAttachment(FilenameAttachmentBase::_type, 0), nullptr);
}

TEST_F(AttachmentTest, SettingAFileNameRecordsTheChangeEvenWhenEmpty)
{
    FilenameAttachmentRecPtr filename = FilenameAttachment::create();
    EXPECT_EQ(filename->getFilename(), "");
    // Clears the record of the creation, so the mask checked below can come only from the setter.
    commitChanges();
    // The value does not change, yet the field must be marked: the setter records a write without
    // comparing old and new.
    filename->setFilename("");
    EXPECT_EQ(filename->getChangedMask(), FilenameAttachment::FilenameFieldMask);
    EXPECT_EQ(filename->getFilename(), "");

    // Writes through the reference that the edit accessor returns; the copy must then carry the
    // new text.
    filename->editFilename()      = "C.osb";
    FilenameAttachmentRecPtr copy = dynamic_pointer_cast<FilenameAttachment>(filename->shallowCopy());
    EXPECT_EQ(copy->getFilename(), "C.osb");
}

TEST_F(AttachmentTest, PushRecordsTheChangeAndTakesAReferenceOfAnyContainer)
{
    const Int32 before = first->getRefCount();
    cameras->pushToCameras(first);
    EXPECT_EQ(cameras->getChangedMask(), CamerasAttachment::CamerasFieldMask);
    EXPECT_EQ(first->getRefCount(), before + 1);

    // A group is not a camera but is accepted all the same, so code that reads the list has to
    // check the type of an entry before using it as a camera.
    GroupRecPtr notACamera = Group::create();
    cameras->pushToCameras(notACamera);
    ASSERT_EQ(cameras->getMFCameras()->size(), 2u);
    EXPECT_EQ(cameras->getCameras(1), notACamera);
}

TEST_F(AttachmentTest, RemovalsOutsideTheFieldChangeNothing)
{
    cameras->pushToCameras(first);
    cameras->pushToCameras(second);
    // Both pushes marked the field; without this commit the zero mask expected below could not be
    // seen.
    commitChanges();

    // Index 5 lies past the two entries and the group was never added. Both calls must leave the
    // list and the changed mask alone.
    cameras->removeFromCameras(5);
    GroupRecPtr absent = Group::create();
    cameras->removeObjFromCameras(absent);
    EXPECT_EQ(cameras->getChangedMask(), 0u);
    EXPECT_EQ(cameras->getMFCameras()->size(), 2u);

    const Int32 before = second->getRefCount();
    // A valid index, by contrast, marks the field and gives back the one reference the entry held.
    cameras->removeFromCameras(1);
    EXPECT_EQ(cameras->getChangedMask(), CamerasAttachment::CamerasFieldMask);
    EXPECT_EQ(second->getRefCount(), before - 1);
}

TEST_F(AttachmentTest, RemovingAnObjectHeldTwiceRemovesTheFirstEntry)
{
    cameras->pushToCameras(first);
    cameras->pushToCameras(second);
    cameras->pushToCameras(first);
    // The list first, second, first becomes second, first: only the earliest match goes and the
    // order of the rest stays.
    cameras->removeObjFromCameras(first);
    ASSERT_EQ(cameras->getMFCameras()->size(), 2u);
    EXPECT_EQ(cameras->getCameras(0), second);
    EXPECT_EQ(cameras->getCameras(1), first);
}

TEST_F(AttachmentTest, ACopySharesTheCamerasUntilItsLinksAreResolved)
{
    cameras->pushToCameras(first);
    cameras->pushToCameras(second);
    // Read after the pushes, so these counts already include the references held by the original
    // list.
    const Int32 firstRefs  = first->getRefCount();
    const Int32 secondRefs = second->getRefCount();

    CamerasAttachmentRecPtr copy = dynamic_pointer_cast<CamerasAttachment>(cameras->shallowCopy());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getMFCameras()->size(), 2u);
    EXPECT_EQ(copy->getCameras(0), first);
    EXPECT_EQ(copy->getCameras(1), second);
    // The copy points to the same cameras and adds one reference for each entry; the cameras
    // themselves are not duplicated.
    EXPECT_EQ(first->getRefCount(), firstRefs + 1);
    EXPECT_EQ(second->getRefCount(), secondRefs + 1);

    // Resolving links empties the copy and releases its references. The counts return to the
    // values that include the original's entries, which shows that the original still holds its
    // cameras.
    copy->resolveLinks();
    EXPECT_TRUE(copy->getMFCameras()->empty());
    EXPECT_EQ(first->getRefCount(), firstRefs);
    EXPECT_EQ(second->getRefCount(), secondRefs);

    // Assigning copies the entries with a reference each; clearing drops them.
    copy->assignCameras(*cameras->getMFCameras());
    EXPECT_EQ(first->getRefCount(), firstRefs + 1);
    copy->clearCameras();
    EXPECT_EQ(first->getRefCount(), firstRefs);
}

TEST_F(AttachmentTest, TheEditHandleWorksThroughTheAccessors)
{
    EditFieldHandlePtr handle = cameras->editHandleCameras();
    auto*              list   = dynamic_cast<EditFCPtrMFieldHandle*>(handle.get());
    ASSERT_NE(list, nullptr);
    // Asking for the edit handle is enough to mark the field, before anything is changed through
    // it.
    EXPECT_EQ(cameras->getChangedMask(), CamerasAttachment::CamerasFieldMask);

    const Int32 before = first->getRefCount();
    EXPECT_TRUE(list->add(first));
    EXPECT_TRUE(list->add(second));
    EXPECT_EQ(first->getRefCount(), before + 1);
    // Removes by object and so must release the reference that adding took.
    EXPECT_TRUE(list->removeObject(first));
    EXPECT_EQ(first->getRefCount(), before);
    // One entry is left at this point, so index 3 is out of range and the handle reports failure.
    EXPECT_FALSE(list->remove(3));
    list->clear();
    EXPECT_TRUE(cameras->getMFCameras()->empty());

    GetFieldHandlePtr get = cameras->getHandleCameras();
    EXPECT_NE(dynamic_cast<GetFCPtrMFieldHandle*>(get.get()), nullptr);
}

TEST_F(AttachmentTest, BinarySizeCountsTheFieldsOfTheMask)
{
    FilenameAttachmentRecPtr filename = FilenameAttachment::create();
    filename->setFilename("0123456789");
    // The parent's part is measured first so that the next check isolates what the file name adds:
    // 15 bytes for ten characters, five more than the text itself.
    const SizeT parent = filename->getBinSize(Attachment::InternalFieldMask);
    EXPECT_EQ(filename->getBinSize(Attachment::InternalFieldMask | FilenameAttachment::FilenameFieldMask), parent + 15);
    // An empty mask selects no field and so takes no bytes.
    EXPECT_EQ(filename->getBinSize(0), 0u);

    // The binary form goes back into another attachment.
    MemoryBinaryDataHandler out;
    filename->copyToBin(out, FilenameAttachment::FilenameFieldMask);
    FilenameAttachmentRecPtr other = FilenameAttachment::create();
    // Clears the creation record of the receiving attachment, so that the mask at the end proves
    // that reading the binary form marks the field.
    commitChanges();
    MemoryBinaryDataHandler in(out.getData());
    // Reading uses the same mask as writing, because the mask decides which fields are taken from
    // the bytes.
    other->copyFromBin(in, FilenameAttachment::FilenameFieldMask);
    EXPECT_EQ(other->getFilename(), "0123456789");
    EXPECT_EQ(other->getChangedMask(), FilenameAttachment::FilenameFieldMask);

    cameras->pushToCameras(first);
    cameras->pushToCameras(second);
    // Four bytes plus four for each of the two entries make 12, so the size grows with the number
    // of cameras and not with their contents.
    EXPECT_EQ(cameras->getBinSize(CamerasAttachment::CamerasFieldMask), 4u + 2 * 4u);
}

} // namespace
