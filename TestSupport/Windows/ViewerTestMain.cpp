// The tests with viewers (the viewer's, the selection's and the navigation's) need a Qt application
// object on the test's X server and the scene graph started once.

#include "OSGInit.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    OSG::osgInit(0, nullptr);
    const int result = RUN_ALL_TESTS();
    OSG::osgExit();
    return result;
}
