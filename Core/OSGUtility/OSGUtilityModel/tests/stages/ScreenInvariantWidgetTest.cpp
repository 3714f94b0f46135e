// The 3D interaction widget with the stage library's invariant transform: handles and markers keep
// their size on screen.

#include "OSG3dInteractionWidget.h"

#include "EventSystem.h"
#include "OSGModel.h"

#include "OSGInvariantTransform.h"

#include <boost/uuid/uuid.hpp>

#include <gtest/gtest.h>

TEST(ScreenInvariantWidget, HandlesAndMarkersKeepTheirSizeOnScreen)
{
    EventSystem events;
    std::shared_ptr<IOSGModel> model = OSGModel::create(nullptr, &events, "default", boost::uuids::uuid{});
    OSG3dInteractionWidget widget(nullptr, nullptr, ConfigFileLocation(), "ClipTool", model, true, true);

    auto* scale = dynamic_cast<OSG::InvariantTransform*>(widget.getScaleNode()->getCore());
    ASSERT_NE(scale, nullptr);
    EXPECT_TRUE(scale->getRelativeToScreenSize());
    for (int i = 0; i < 3; ++i) {
        OSG::Node* marker = widget.getPlanePointNode(i);
        ASSERT_EQ(marker->getNChildren(), 1u);
        auto* kept = dynamic_cast<OSG::InvariantTransform*>(marker->getChild(0)->getCore());
        ASSERT_NE(kept, nullptr) << i;
        EXPECT_TRUE(kept->getRelativeToScreenSize());
    }
    // Without a viewer and registry the widget has no bindings.
    EXPECT_EQ(widget.getInputMapper(), nullptr);
    EXPECT_EQ(widget.getRootNode()->getParent(), model->getToolsNode().get());
}
