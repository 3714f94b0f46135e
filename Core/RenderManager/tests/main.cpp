// The pipeline tests need a Qt application object (pipelines are Qt objects with widgets) and the
// scene graph started once. The drawing tests run without a display on the offscreen platform;
// the widget tests run on the X server their runner starts.

#include "OSGInit.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
#ifdef VYR_OFFSCREEN_QT
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    QApplication app(argc, argv);
    OSG::osgInit(0, nullptr);
    const int result = RUN_ALL_TESTS();
    OSG::osgExit();
    return result;
}
