// The screen choice for the render window's full screen.

#include "ScreenSelectionDialog.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Drives the dialog's check boxes directly, without showing it. The one primary screen, index 1,
// starts out as the whole selection.
TEST(ScreenSelectionDialog, ListsEveryScreenWithThePrimaryChecked)
{
    ScreenSelectionDialog dialog(
        {{QRect(0, 0, 1920, 1080), false}, {QRect(1920, 0, 1280, 1024), true}, {QRect(3200, 0, 800, 600), false}});
    EXPECT_TRUE(dialog.windowTitle().isEmpty());
    QStringList labels;
    for (QCheckBox* box : dialog.screenBoxes())
        labels << box->text();
    EXPECT_EQ(labels, (QStringList{"Screen 0 (1920x1080)", "Screen 1 (1280x1024) (primary)", "Screen 2 (800x600)"}));
    EXPECT_EQ(dialog.selectedScreens(), std::vector<int>{1});
    EXPECT_TRUE(dialog.findChild<QLabel*>()->text() == "Select screens for render window full screen mode");

    // Box 2 is checked before box 0, yet the result must be 0, 1, 2: the order of the screens, not
    // of the clicks.
    dialog.screenBoxes()[2]->setChecked(true);
    dialog.screenBoxes()[0]->setChecked(true);
    EXPECT_EQ(dialog.selectedScreens(), (std::vector<int>{0, 1, 2}));
    // With no box checked the selection is empty; it does not fall back to the primary screen.
    for (QCheckBox* box : dialog.screenBoxes())
        box->setChecked(false);
    EXPECT_TRUE(dialog.selectedScreens().empty());
}

} // namespace
