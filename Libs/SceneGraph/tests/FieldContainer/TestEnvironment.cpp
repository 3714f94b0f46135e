// Initialises the scene graph once per test process, as the programs do.
#include "OSGInit.h"

#include <gtest/gtest.h>

namespace
{
class SceneGraphEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { ASSERT_TRUE(OSG::osgInit(0, nullptr)); }
    void TearDown() override { OSG::osgExit(); }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new SceneGraphEnvironment);
} // namespace
