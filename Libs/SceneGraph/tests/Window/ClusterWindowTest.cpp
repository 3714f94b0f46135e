// The cluster window stand-in: it keeps the cluster settings and says once per window
// that it renders locally.
#include "OSGMultiDisplayWindow.h"
#include "OSGPassiveWindow.h"

#include "../Base/LogCapture.h"

#include <gtest/gtest.h>

using namespace OSG;
using OSGTest::LogCapture;

namespace
{

TEST(ClusterWindow, SettingsAreKeptInOrder)
{
    MultiDisplayWindowRecPtr window = MultiDisplayWindow::create();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->getType().isDerivedFrom(ClusterWindow::getClassType()));
    EXPECT_TRUE(window->getType().isDerivedFrom(Window::getClassType()));
    EXPECT_EQ(window->getServicePort(), 8437u);

    window->setConnectionType("SockPipeline");
    window->setServiceAddress("192.168.1.10");
    window->setServicePort(9000);
    window->setConnectionInterface("eth1");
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
    auto notices = [](const LogCapture& log) {
        int count = 0;
        for(const std::string& piece : log.pieces())
            count += piece.find("cluster rendering not supported in this build") != std::string::npos;
        return count;
    };
    MultiDisplayWindowRecPtr first  = MultiDisplayWindow::create();
    MultiDisplayWindowRecPtr second = MultiDisplayWindow::create();
    LogCapture               log;
    first->init();
    first->init();
    EXPECT_EQ(notices(log), 1);
    second->init();
    EXPECT_EQ(notices(log), 2);
    EXPECT_TRUE(first->swap());
}

} // namespace
