// The drawing tests: the scene graph started once; no Qt application is needed.

#include "OSGInit.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    OSG::osgInit(0, nullptr);
    const int result = RUN_ALL_TESTS();
    OSG::osgExit();
    return result;
}
