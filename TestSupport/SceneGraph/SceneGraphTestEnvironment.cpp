// Initialises the scene graph once per test process, as the programs do (types of libraries
// loaded before, such as the stage library's, are built here too).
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
