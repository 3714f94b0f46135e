// Initialises the scene graph once per process for the drawing tests.
#include "OSGInit.h"

#include <gtest/gtest.h>

namespace
{
class SceneGraphGLEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { ASSERT_TRUE(OSG::osgInit(0, nullptr)); }
    void TearDown() override { OSG::osgExit(); }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new SceneGraphGLEnvironment);
} // namespace
