// The add-files question.

#include "AddFilesToSceneDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// The default answer is checked before any button is touched, because the second half changes it.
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

    // Only one button is set; the other must clear by itself, and replacesScene() must follow.
    dialog.addToSceneRadioButton->setChecked(true);
    EXPECT_FALSE(dialog.createNewSceneRadioButton->isChecked());
    EXPECT_FALSE(dialog.replacesScene());
}

TEST(AddFilesToSceneDialog, ButtonsAcceptAndReject)
{
    // Each button gets a fresh dialog, so one result cannot carry over to the next. The click
    // alone sets the result; the dialog is never run with exec().
    for (QDialogButtonBox::StandardButton button : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
        AddFilesToSceneDialog dialog;
        dialog.buttonBox->button(button)->click();
        EXPECT_EQ(dialog.result(), button == QDialogButtonBox::Ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

} // namespace
