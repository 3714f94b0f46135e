// The change list: changed() with the changed masks at commit, edits inside changed()
// queued for the next commit, destroyed containers skipped, changed callbacks, listeners
// of commits with the uncommitted entries, creation records with the local flags, the count of
// edits, each container's last edit and the readers' marks.
#include "OSGChangeList.h"
#include "OSGGroup.h"
#include "OSGKindsTestContainer.h"
#include "OSGNode.h"
#include "OSGThread.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

// Each test gets its own container, whose creation is already committed and whose mask record is
// empty. The list() helper asks for the change list of the thread that runs the test.
class ChangeListTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        c = KindsTestContainer::create();
        commitChanges();
        // The commit above may call changed() for the creation, so the record is emptied here.
        // Otherwise the size checks in the tests would not start from zero.
        c->_changedMasks.clear();
    }

    ChangeList* list() { return Thread::getCurrentChangeList(); }

    KindsTestContainerRecPtr c;
};

// Three setter calls touch two fields, so the pending mask holds two bits, and setting count twice
// adds no third. The commit hands over that mask in one call and resets it to 0.
TEST_F(ChangeListTest, CommitCallsChangedOnceWithTheAccumulatedMask)
{
    c->setCount(1);
    c->setText("x");
    c->setCount(2);
    EXPECT_TRUE(c->_changedMasks.empty());
    EXPECT_EQ(c->getChangedMask(), KindsTestContainer::CountFieldMask | KindsTestContainer::TextFieldMask);

    commitChanges();
    ASSERT_EQ(c->_changedMasks.size(), 1u);
    EXPECT_EQ(c->_changedMasks[0], KindsTestContainer::CountFieldMask | KindsTestContainer::TextFieldMask);
    EXPECT_EQ(c->getChangedMask(), 0u);

    // With nothing edited since the last commit, this one must leave the record at one entry.
    commitChanges();
    EXPECT_EQ(c->_changedMasks.size(), 1u);
}

TEST_F(ChangeListTest, EditsInsideChangedGoToTheNextCommit)
{
    int calls     = 0;
    c->_onChanged = [&](KindsTestContainer* k) {
        // The mask is cleared before changed() runs.
        EXPECT_EQ(k->getChangedMask(), 0u);
        // Only the first call edits. Without this guard every commit would queue a further one,
        // and the count of calls below would not settle at 2.
        if(++calls == 1)
            k->setRatio(3.f);
    };
    c->setCount(5);
    commitChanges();
    ASSERT_EQ(c->_changedMasks.size(), 1u);
    EXPECT_EQ(c->_changedMasks[0], KindsTestContainer::CountFieldMask);
    EXPECT_EQ(c->getChangedMask(), KindsTestContainer::RatioFieldMask);

    commitChanges();
    ASSERT_EQ(c->_changedMasks.size(), 2u);
    EXPECT_EQ(c->_changedMasks[1], KindsTestContainer::RatioFieldMask);
    // Nothing is left pending after the second commit, so this one must not raise calls above 2.
    commitChangesAndClear();
    EXPECT_EQ(calls, 2);
}

// The outer commit calls changed() on c, which edits the other container and commits again. The
// inner commit must deliver that edit without visiting c a second time, so each record ends with
// one mask.
TEST_F(ChangeListTest, ACommitInsideChangedHandlesWhatWasQueued)
{
    KindsTestContainerRecPtr other = KindsTestContainer::create();
    commitChanges();
    other->_changedMasks.clear();

    c->_onChanged = [&](KindsTestContainer*) {
        other->setFlag(false);
        commitChanges();
    };
    c->setCount(1);
    commitChanges();
    EXPECT_EQ(c->_changedMasks.size(), 1u);
    ASSERT_EQ(other->_changedMasks.size(), 1u);
    EXPECT_EQ(other->_changedMasks[0], KindsTestContainer::FlagFieldMask);
}

// The inner block drops the only holder while the creation and the edit are still uncommitted, so
// the next commit meets a container that no longer exists.
TEST_F(ChangeListTest, DestroyedContainersAreSkipped)
{
    {
        KindsTestContainerRecPtr gone = KindsTestContainer::create();
        gone->setCount(9);
    }
    c->setCount(1);
    commitChanges(); // would touch freed memory if the dead container were visited
    EXPECT_EQ(c->_changedMasks.size(), 1u);
}

TEST_F(ChangeListTest, ChangedCallbacksRunAfterChanged)
{
    std::vector<BitVector> seen;
    c->addChangedFunctor(
        [&](FieldContainer* fc, ConstFieldMaskArg mask, UInt32) {
            EXPECT_EQ(fc, c.get());
            seen.push_back(mask);
        },
        "test");
    EXPECT_TRUE(c->hasChangedFunctor("test"));
    // Commits whatever adding the functor left pending. Both records are then emptied, so the
    // counts below belong to setBig() alone.
    commitChanges();
    seen.clear();
    c->_changedMasks.clear();

    c->setBig(1);
    commitChanges();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], KindsTestContainer::BigFieldMask);

    c->subChangedFunctor("test");
    c->setBig(2);
    // The edit is committed after the functor was removed by its name, so seen must stay at the
    // one entry from before.
    commitChanges();
    EXPECT_EQ(seen.size(), 1u);
}

// Records what it is told, and what changed() had done by then.
struct CommitRecorder : ChangeListener
{
    void committing(UInt32 id, BitVector mask) override
    {
        heard.emplace_back(id, mask);
        // Stores the number of changed() calls made up to this moment, or 0 when no counter is
        // set. A 0 from a set counter shows that the listener was told first.
        changedCallsSeen.push_back(changedCalls ? *changedCalls : 0);
    }
    std::vector<std::pair<UInt32, BitVector>> heard;
    std::vector<std::size_t>                  changedCallsSeen;
    // Points at a counter that belongs to the test; the recorder only reads it.
    const std::size_t*                        changedCalls = nullptr;
};

// The edits run c, other, c, so the commit has two entries and c carries both of its bits. The
// changed() hook of the second container edits it again, which leaves exactly one entry for the
// commit after.
TEST_F(ChangeListTest, ListenersHearEveryContainerOfACommitBeforeChanged)
{
    ChangeList*              list  = Thread::getCurrentChangeList();
    KindsTestContainerRecPtr other = KindsTestContainer::create();
    commitChanges();
    CommitRecorder recorder;
    std::size_t    calls  = 0;
    recorder.changedCalls = &calls;
    c->_onChanged         = [&](KindsTestContainer*) { ++calls; };
    other->_onChanged     = [&](KindsTestContainer* k) {
        ++calls;
        k->setCount(7); // an edit inside changed(): heard with the next commit
    };
    list->addListener(&recorder);
    // Adding the same listener twice must not double what it hears: two containers give two
    // entries below, not four.
    list->addListener(&recorder);

    c->setCount(1);
    other->setText("y");
    c->setFlag(false);
    // Not committed yet: listed, each once, in the order of their first change.
    const std::vector<UInt32>& pending = list->getUncommitted();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0], c->getId());
    EXPECT_EQ(pending[1], other->getId());
    EXPECT_TRUE(recorder.heard.empty());

    commitChanges();
    ASSERT_EQ(recorder.heard.size(), 2u);
    EXPECT_EQ(recorder.heard[0],
              std::make_pair(c->getId(), KindsTestContainer::CountFieldMask | KindsTestContainer::FlagFieldMask));
    EXPECT_EQ(recorder.heard[1], std::make_pair(other->getId(), KindsTestContainer::TextFieldMask));
    // Both snapshots are 0 although both hooks count their calls, so the listener heard the whole
    // commit before the first changed() ran.
    EXPECT_EQ(recorder.changedCallsSeen, (std::vector<std::size_t>{0, 0}));
    ASSERT_EQ(list->getUncommitted().size(), 1u);
    EXPECT_EQ(list->getUncommitted()[0], other->getId());

    commitChanges();
    // One new entry makes three: only the edit made inside changed() was pending, and c is not
    // announced again.
    ASSERT_EQ(recorder.heard.size(), 3u);
    EXPECT_EQ(recorder.heard[2], std::make_pair(other->getId(), KindsTestContainer::CountFieldMask));

    // Removed: told nothing more.
    list->subListener(&recorder);
    c->setCount(2);
    commitChanges();
    EXPECT_EQ(recorder.heard.size(), 3u);
    // The hooks capture local variables by reference, while c belongs to the fixture and outlives
    // them. They are removed before those locals go away.
    c->_onChanged     = nullptr;
    other->_onChanged = nullptr;
}

// getEditCount() is shared by all containers, while getLastEdit() keeps the count at which one
// container was last edited. Comparing the two tells a reader whether a container changed, even
// when it was already listed.
TEST_F(ChangeListTest, EditsAreCountedWhetherCommittedOrNot)
{
    KindsTestContainerRecPtr other = KindsTestContainer::create();
    commitChanges();
    const UInt64 before = FieldContainer::getEditCount();
    EXPECT_LE(other->getLastEdit(), before);
    c->setCount(1);
    const UInt64 first = c->getLastEdit();
    EXPECT_GT(first, before);
    // The newest edit was made to c, so its own number equals the shared count.
    EXPECT_EQ(FieldContainer::getEditCount(), first);
    // Edited again before a commit: the change list does not list it again, the count tells.
    c->setText("again");
    EXPECT_GT(c->getLastEdit(), first);
    EXPECT_EQ(list()->getUncommitted().size(), 1u);
    // Reading, committing and editing another container leave it as it is.
    const UInt64 second = c->getLastEdit();
    EXPECT_EQ(c->getCount(), 1);
    commitChanges();
    other->setFlag(false);
    EXPECT_EQ(c->getLastEdit(), second);
    // The later edit of the second container gets a higher number, while c keeps its own through
    // the read, the commit and that edit.
    EXPECT_GT(other->getLastEdit(), second);
}

// A container is normally listed once per commit. A mark lifts that for the next edit, so a reader
// who has handled the list so far still sees later edits.
TEST_F(ChangeListTest, AfterAMarkTheNextEditListsAContainerAgain)
{
    c->setCount(1);
    c->setCount(2);
    EXPECT_EQ(list()->getUncommitted().size(), 1u);
    const UInt64 commits = list()->getCommitCount();
    // Edits 1 and 2 share the first entry; after this mark, edit 3 adds a second entry and edit 4
    // adds none.
    list()->markRead();
    c->setCount(3);
    c->setCount(4);
    // Once more after the mark, not once per edit.
    ASSERT_EQ(list()->getUncommitted().size(), 2u);
    EXPECT_EQ(list()->getUncommitted()[1], c->getId());
    c->_changedMasks.clear();
    commitChanges();
    // Two entries for the same container still give one changed() call, because listing it again
    // does not split its mask.
    EXPECT_EQ(c->_changedMasks.size(), 1u);
    EXPECT_EQ(list()->getCommitCount(), commits + 1);
    EXPECT_TRUE(list()->getUncommitted().empty());
    // The first edit after a commit lists it as before.
    c->setCount(5);
    EXPECT_EQ(list()->getUncommitted().size(), 1u);
}

TEST(ChangeListCreation, LocalFlagsMarkContainersAndSkipTheCreationRecord)
{
    ChangeList* list = Thread::getCurrentChangeList();
    // The change list belongs to the thread and may hold records from earlier tests, so it is
    // emptied before creations are counted.
    commitChangesAndClear();
    EXPECT_EQ(list->getNumCreated(), 0u);

    GroupRecPtr plain = Group::create();
    EXPECT_EQ(list->getNumCreated(), 1u);
    EXPECT_EQ(plain->getFieldFlags()->_bNamespaceMask, FCLocal::All);

    Thread::setCurrentLocalFlags();
    EXPECT_EQ(Thread::getCurrentLocalFlags(), FCLocal::All);
    GroupRecPtr local = Group::create();
    // The flags apply to each container created until this reset, so it has to come before the
    // next create call.
    Thread::resetCurrentLocalFlags();
    EXPECT_EQ(list->getNumCreated(), 1u);
    EXPECT_EQ(local->getFieldFlags()->_bNamespaceMask, 0u);

    GroupRecPtr partly = Group::createLocal(FCLocal::Cluster);
    // Being local in one respect only, the container still gets a creation record; the fully local
    // one above, with mask 0, got none.
    EXPECT_EQ(list->getNumCreated(), 2u);
    EXPECT_EQ(partly->getFieldFlags()->_bNamespaceMask, FCLocal::All & ~FCLocal::Cluster);

    GroupRecPtr dependent = Group::createDependent(FCLocal::MT);
    // createDependent() sets the mask to the given bit alone, where createLocal() takes the given
    // bit out of the full mask.
    EXPECT_EQ(dependent->getFieldFlags()->_bNamespaceMask, FCLocal::MT);

    commitChangesAndClear();
    EXPECT_EQ(list->getNumCreated(), 0u);

    ChangeList::setReadWriteDefault(true);
    EXPECT_TRUE(ChangeList::getReadWriteDefault());
}

// Count, names and single are in the mask and must arrive. Text is left out, so the target keeps
// its default although the source holds another value.
TEST(ExecSync, CopiesTheMaskedFieldsFromAnotherContainer)
{
    KindsTestContainerRecPtr from = KindsTestContainer::create(), to = KindsTestContainer::create();
    GroupRecPtr              group = Group::create();
    from->setCount(11);
    from->setText("synced");
    from->editMFNames()->push_back("n");
    from->setSingle(group);

    AspectOffsetStore offsets;
    to->execSyncV(*from,
                  KindsTestContainer::CountFieldMask | KindsTestContainer::NamesFieldMask |
                      KindsTestContainer::SingleFieldMask,
                  offsets, 0, 0);
    EXPECT_EQ(to->getCount(), 11);
    EXPECT_EQ(to->getText(), "hello");
    EXPECT_EQ(to->getMFNames()->size(), 1u);
    EXPECT_EQ(to->getSingle(), group.get());
    // One reference each for the local holder, the source field and the synced field: 1 + 1 + 1 =
    // 3.
    EXPECT_EQ(group->getRefCount(), 3);
}

} // namespace
