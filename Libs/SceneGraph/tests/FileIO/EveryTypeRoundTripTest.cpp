// Every concrete container type registered in this process, as its prototype gives it,
// survives both native formats: held by a core's pointer field, written, read back and
// compared field by field.
#include "OSGFieldContainerFactory.h"
#include "OSGFileIOTestCore.h"
#include "OSGSceneFileHandler.h"

#include "SceneFileTestUtil.h"
#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

// Walks the factory's types at run time, so a newly registered type is covered without an edit
// here. For each one that can be created it builds a small graph whose root core points to the new
// container, then writes and reads that graph once per file suffix. compareGraphs returns the
// differences as strings, so an empty list means that the copy matches.
TEST(EveryTypeRoundTrip, EachConcreteTypeComesBackInBothFormats)
{
    VyrTest::TempDir folder;
    UInt32           tried = 0;
    for(auto it = FieldContainerFactory::the()->beginTypes(); it != FieldContainerFactory::the()->endTypes(); ++it)
    {
        FieldContainerType* type = it->second;
        if(type->isAbstract() || type->getPrototype() == nullptr)
            continue;
        FieldContainerRecPtr container = type->createContainer();
        ASSERT_NE(container, nullptr) << type->getName();

        NodeRecPtr           root = Node::create();
        FileIOTestCoreRecPtr core = FileIOTestCore::create();
        root->setCore(core);
        core->setPayload(container);
        // A node core is also placed in the graph as the core of a child, so the file holds one
        // container reached by two ways.
        if(auto* nodeCore = dynamic_cast<NodeCore*>(container.get()))
        {
            NodeRecPtr child = Node::create();
            child->setCore(nodeCore);
            root->addChild(child);
        }
        for(const char* suffix : {".osb", ".osg"})
        {
            std::string                   path = folder.file(type->getName() + suffix);
            // A fresh capture for each file keeps the message quoted on failure from belonging to
            // an earlier type or format.
            OSGTest::SceneGraphLogCapture log(LOG_WARNING);
            ASSERT_TRUE(SceneFileHandler::the()->write(root, path.c_str())) << type->getName() << suffix;
            NodeRecPtr copy = SceneFileHandler::the()->read(path.c_str());
            ASSERT_NE(copy, nullptr) << type->getName() << suffix << ": "
                                     << (log.pieces().empty() ? "" : log.pieces().front());
            EXPECT_EQ(OSGTest::compareGraphs(root, copy), std::vector<std::string>()) << type->getName() << suffix;
        }
        ++tried;
    }
    // Without a lower limit the test would pass even if the registry were empty or the filter
    // above skipped everything.
    EXPECT_GT(tried, 40u);
}

} // namespace
