/*
 * Checks the contribution base through its getters and the captured log: the empty state, call
 * order with widgets and placements in step, and the refusal of a second status bar.
 */
#include "LogCapture.h"
#include "QtInteractionPluginAPI.h"

#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(QtInteraction, EmptyContribution)
{
    QtInteraction contribution;
    EXPECT_TRUE(contribution.getWidgets().empty());
    EXPECT_TRUE(contribution.getWidgetPlacements().empty());
    EXPECT_TRUE(contribution.getToolBars().empty());
    EXPECT_TRUE(contribution.getMenus().empty());
    EXPECT_EQ(contribution.getStatusBar(), nullptr);
}

TEST(QtInteraction, WidgetsAndPlacementsStayParallel)
{
    QWidget a, b, c;
    // The widgets live on the stack, which works only because the contribution never deletes what
    // it is given.
    QtInteraction contribution;
    contribution.addWidget(&a, 1);
    // The 0 between two 1s makes a dropped or swapped code visible.
    contribution.addWidget(&b, 0);
    contribution.addWidget(&c, 1);
    EXPECT_EQ(contribution.getWidgets(), (std::list<QWidget*>{&a, &b, &c}));
    EXPECT_EQ(contribution.getWidgetPlacements(), (std::vector<std::uint8_t>{1, 0, 1}));

    QToolBar toolBar;
    QMenu first, second;
    contribution.addToolBar(&toolBar);
    contribution.addMenu(&first);
    contribution.addMenu(&second);
    EXPECT_EQ(contribution.getToolBars(), (std::list<QToolBar*>{&toolBar}));
    EXPECT_EQ(contribution.getMenus(), (std::list<QMenu*>{&first, &second}));
}

TEST(QtInteraction, SecondStatusBarIsRefused)
{
    VyrTest::LogCapture log;
    QStatusBar first, second;
    QtInteraction contribution;
    contribution.setStatusBar(&first);
    // The first bar must go in silently, so that the warning found below can only come from the
    // second call.
    EXPECT_FALSE(log.contains("WARN"));
    contribution.setStatusBar(&second);
    EXPECT_EQ(contribution.getStatusBar(), &first);
    EXPECT_TRUE(log.contains("WARN"));
    EXPECT_TRUE(log.contains("Status bar already provided."));
}

} // namespace
