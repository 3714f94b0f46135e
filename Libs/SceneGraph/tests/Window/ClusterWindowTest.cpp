// The cluster window stand-in: it keeps the cluster settings and says once per window
// that it renders locally.
#include "OSGMultiDisplayWindow.h"
#include "OSGPassiveWindow.h"

#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

using namespace OSG;
using OSGTest::SceneGraphLogCapture;

namespace
{

TEST(ClusterWindow, SettingsAreKeptInOrder)
{
    MultiDisplayWindowRecPtr window = MultiDisplayWindow::create();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->getType().isDerivedFrom(ClusterWindow::getClassType()));
    EXPECT_TRUE(window->getType().isDerivedFrom(Window::getClassType()));
    // The default port is read before anything is set; the setters below would hide it.
    EXPECT_EQ(window->getServicePort(), 8437u);

    window->setConnectionType("SockPipeline");
    window->setServiceAddress("192.168.1.10");
    window->setServicePort(9000);
    window->setConnectionInterface("eth1");
    // The names are deliberately out of alphabetical order, so a list that sorted its entries
    // would fail the index checks below.
    window->editMFServers()->push_back("b");
    window->editMFServers()->push_back("a");
    window->editMFServers()->push_back("c");

    EXPECT_EQ(window->getConnectionType(), "SockPipeline");
    EXPECT_EQ(window->getServiceAddress(), "192.168.1.10");
    EXPECT_EQ(window->getServicePort(), 9000u);
    EXPECT_EQ(window->getConnectionInterface(), "eth1");
    ASSERT_EQ(window->getMFServers()->size(), 3u);
    EXPECT_EQ(window->getServers(0), "b");
    EXPECT_EQ(window->getServers(1), "a");
    EXPECT_EQ(window->getServers(2), "c");
}

TEST(ClusterWindow, InitSaysOnceThatItRendersLocally)
{
    const std::string        notice = "cluster rendering not supported in this build";
    MultiDisplayWindowRecPtr first  = MultiDisplayWindow::create();
    MultiDisplayWindowRecPtr second = MultiDisplayWindow::create();
    // The capture starts after both windows exist, so the counts cover what init logs. The
    // repeated init of the first window adds nothing, while the second window raises the count to
    // 2, which shows that the notice is tracked per window and not once for the whole process.
    SceneGraphLogCapture     log;
    first->init();
    first->init();
    EXPECT_EQ(log.count(notice), 1u);
    second->init();
    EXPECT_EQ(log.count(notice), 2u);
    // Swapping still reports success although no server was configured.
    EXPECT_TRUE(first->swap());
}

} // namespace
