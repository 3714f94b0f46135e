// Node and chunk sets: value semantics over counted references, and their text form.

#include "SetOfChunks.h"
#include "SetOfNodes.h"

#include "OSGMaterialChunk.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Checks the selection sets on their own, without a model. Inserting and erasing report whether
// the set changed, a held node carries one reference per set, and a copy can change without
// touching its source. The last test pins the exact streamed text.
TEST(SetOfNodes, InsertEraseFind)
{
    SetOfNodes set;
    OSG::NodeRecPtr a = OSG::Node::create(), b = OSG::Node::create();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.begin(), set.end());
    EXPECT_TRUE(set.insert(a));
    EXPECT_FALSE(set.insert(a));
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(set.find(b), set.end());
    EXPECT_NE(set.find(a), set.end());
    EXPECT_FALSE(set.erase(b));
    EXPECT_EQ(set.size(), 1u);
    EXPECT_TRUE(set.insert(b));
    EXPECT_TRUE(set.erase(a));
    EXPECT_EQ(set.size(), 1u);
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(set.insert(a)); // usable again after clear
}

TEST(SetOfNodes, KeepsNodesAliveAndCopiesByValue)
{
    SetOfNodes set;
    OSG::Node* raw = nullptr;
    {
        OSG::NodeRecPtr node = OSG::Node::create();
        raw = node.get();
        set.insert(node);
    }
    // The local pointer is gone, so the single reference left is the set's own; raw stays valid
    // only while a set holds the node.
    EXPECT_EQ(raw->getRefCount(), 1);
    SetOfNodes copy(set);
    EXPECT_EQ(raw->getRefCount(), 2);
    copy.erase(raw);
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(raw->getRefCount(), 1);
    SetOfNodes assigned;
    assigned = set;
    EXPECT_EQ(raw->getRefCount(), 2);
}

TEST(SelectionSets, TextForm)
{
    std::ostringstream empty;
    empty << SetOfNodes();
    EXPECT_EQ(empty.str(), "SelectedNodes:\nEmpty\n");

    SetOfChunks chunks;
    OSG::MaterialChunkRecPtr chunk = OSG::MaterialChunk::create();
    chunks.insert(chunk);
    std::ostringstream one;
    one << chunks;
    std::ostringstream address;
    address << static_cast<const void*>(chunk.get());
    // The expected address goes through a stream as const void* because the printed form of a
    // pointer differs between platforms.
    EXPECT_EQ(one.str(), "SelectedChunks:\n0: " + address.str() + "\n");
}

} // namespace
