// A type in a library loaded after osgInit registers and is built on arrival.
#include "OSGFieldContainerFactory.h"
#include "OSGInit.h"
#include "OSGNode.h"
#include "OSGSharedObjectHandler.h"

#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace OSG;

namespace
{

// Loads a library while the process runs and follows its type from unknown to usable: found by
// name, initialised, created through the factory and set as the core of a node. The lookup before
// the load must fail, so nothing may load the library earlier in the same process. The second test
// covers a path that cannot be loaded and the preloading of modules by name.
TEST(SharedObjects, ATypeOfALaterLibraryIsBuiltOnArrival)
{
    EXPECT_EQ(FieldContainerFactory::the()->findType("PluginTestCore"), nullptr);

    SharedObject* lib = SharedObjectHandler::the()->getSharedObject(OSG_TEST_LIB_FieldContainer);
    ASSERT_NE(lib, nullptr);
    // Asking again for a loaded library gives the same object, not a second one.
    EXPECT_EQ(SharedObjectHandler::the()->getSharedObject(OSG_TEST_LIB_FieldContainer), lib);

    FieldContainerType* type = FieldContainerFactory::the()->findType("PluginTestCore");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->isInitialized());
    EXPECT_TRUE(type->isNodeCore());
    EXPECT_EQ(type->getParent()->getName(), "Group");
    EXPECT_NE(type->getPrototype(), nullptr);
    // The type derives from Group, whose chain uses the ids 1 to 3, so its first own field gets 4.
    EXPECT_EQ(type->getFieldDesc("payload")->getFieldId(), 4u);

    auto* phases = static_cast<unsigned int*>(lib->getSymbol("osgPluginTestCorePhases"));
    ASSERT_NE(phases, nullptr);
    // The library's init method sets bit 1 << phase, so the phases 0, 1 and 2 give 1 | 2 | 4 = 7:
    // each of them has reached the late type.
    EXPECT_EQ(*phases, 0x7u);

    FieldContainerRecPtr core = FieldContainerFactory::the()->createContainer("PluginTestCore");
    ASSERT_NE(core, nullptr);
    std::string payload;
    core->getField("payload")->pushValueToString(payload);
    EXPECT_EQ(payload, "42");

    NodeRecPtr node = Node::create();
    node->setCore(dynamic_cast<NodeCore*>(core.get()));
    EXPECT_EQ(node->getCore(), core.get());
}

TEST(SharedObjects, UnloadableLibrariesAreReportedAndBuiltInModulesAccepted)
{
    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    EXPECT_EQ(SharedObjectHandler::the()->getSharedObject("/nonexistent/libNothing.so"), nullptr);
    ASSERT_FALSE(log.pieces().empty());
    EXPECT_EQ(log.pieces().back().rfind("WARNING", 0), 0u);

    EXPECT_TRUE(preloadSharedObject("OSGImageFileIO"));
    EXPECT_TRUE(preloadSharedObject("OSGFileIO"));
    EXPECT_FALSE(preloadSharedObject("OSGNoSuchModule"));
}

} // namespace
