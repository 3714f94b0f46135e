// The deferred-mapping stage without drawing: other actions than rendering pass through it
// untouched.
#include "OSGDeferredMappingStage.h"
#include "OSGIntersectAction.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

TEST(DeferredMappingStage, ActionsOtherThanRenderingAreLeftAlone)
{
    DeferredMappingStageRecPtr stage  = DeferredMappingStage::create();
    IntersectActionRefPtr      action = IntersectAction::create();
    EXPECT_EQ(stage->renderEnter(action), Action::Continue);
    EXPECT_EQ(stage->renderLeave(action), Action::Continue);
}

} // namespace
