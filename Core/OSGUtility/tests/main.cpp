// The utilities' tests: a Qt application object (the program's folder comes from it) and the scene
// graph started once.

#include "OSGInit.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QCoreApplication app(argc, argv);
    OSG::osgInit(0, nullptr);
    const int result = RUN_ALL_TESTS();
    OSG::osgExit();
    return result;
}
