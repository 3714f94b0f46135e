// The plug-in tests start the scene graph once and route its log into the logging layer, as the
// viewer program does.

#include "OSGInit.h"
#include "OSGULogRedirection.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    OSG::osgInit(0, nullptr);
    OSGU::installOpenSGLogRedirection();
    const int result = RUN_ALL_TESTS();
    OSGU::removeOpenSGLogRedirection();
    OSG::osgExit();
    return result;
}
