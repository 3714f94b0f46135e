// The add-files question and the screen choice for the render window's full screen.

#include "AddFilesToSceneDialog.h"
#include "ScreenSelectionDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

TEST(AddFilesToSceneDialog, OffersTwoExclusiveChoicesReplacingByDefault)
{
    AddFilesToSceneDialog dialog;
    EXPECT_EQ(dialog.objectName(), "AddToSceneDialog");
    EXPECT_EQ(dialog.windowTitle(), "Dialog");
    EXPECT_EQ(dialog.maximumSize(), QSize(229, 106));
    EXPECT_EQ(dialog.questionLabel->text(), "In which way do you want to add your files:");
    EXPECT_EQ(dialog.addToSceneRadioButton->text(), "Add files to scene");
    EXPECT_EQ(dialog.createNewSceneRadioButton->text(), "Create new scene from selected files");
    EXPECT_TRUE(dialog.replacesScene());

    dialog.addToSceneRadioButton->setChecked(true);
    EXPECT_FALSE(dialog.createNewSceneRadioButton->isChecked());
    EXPECT_FALSE(dialog.replacesScene());
}

TEST(AddFilesToSceneDialog, ButtonsAcceptAndReject)
{
    for (QDialogButtonBox::StandardButton button : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
        AddFilesToSceneDialog dialog;
        dialog.buttonBox->button(button)->click();
        EXPECT_EQ(dialog.result(), button == QDialogButtonBox::Ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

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

    dialog.screenBoxes()[2]->setChecked(true);
    dialog.screenBoxes()[0]->setChecked(true);
    EXPECT_EQ(dialog.selectedScreens(), (std::vector<int>{0, 1, 2}));
    for (QCheckBox* box : dialog.screenBoxes())
        box->setChecked(false);
    EXPECT_TRUE(dialog.selectedScreens().empty());
}

} // namespace
