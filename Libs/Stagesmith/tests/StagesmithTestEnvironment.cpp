// Initialises the scene graph once per test process, as the programs do; the stage
// library's types registered when the library was loaded and are built here.
#include "OSGInit.h"

#include <gtest/gtest.h>

namespace
{
class StagesmithEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { ASSERT_TRUE(OSG::osgInit(0, nullptr)); }
    void TearDown() override { OSG::osgExit(); }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new StagesmithEnvironment);
} // namespace
