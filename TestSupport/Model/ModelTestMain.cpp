// The scene-model tests need a Qt application object (undo actions) and the scene graph started
// once. The offscreen platform needs no display.

#include "OSGInit.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    OSG::osgInit(0, nullptr);
    const int result = RUN_ALL_TESTS();
    OSG::osgExit();
    return result;
}
