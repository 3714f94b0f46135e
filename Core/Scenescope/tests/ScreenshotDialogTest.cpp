// The screenshot dialog: its controls, the size entry, the file filter and suffix check, and what a
// save does in each case, with the file dialog and the message box behind the dialog's seams.

#include "SlowMachine.h"
#include "ViewerTestSupport.h"

#include "IRenderPipeline.h"
#include "LogCapture.h"
#include "OSGViewerScreenshotDialog.h"
#include "OSGViewerWindow.h"

#include "OSGImage.h"

#include <QAction>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace ViewerTest;

namespace {

// The dialog with a chosen file instead of the file dialog and a list instead of message boxes.
class ScriptedDialog : public OSGViewerScreenshotDialog
{
public:
    using OSGViewerScreenshotDialog::OSGViewerScreenshotDialog;

    // What the file dialog would return; an empty string stands for a user who cancels it.
    QString answer;
    // Gains an entry each time the dialog asks for a file name, so a test sees the filter offered
    // and also whether the question came at all.
    QStringList filters;
    QStringList errors;

protected:
    QString askSaveFileName(const QString& filter) override
    {
        filters << filter;
        return answer;
    }
    // The text is kept instead of opening a message box, which would wait for a user and hang the
    // test.
    void showError(const QString& text) override { errors << text; }
};

// Puts the dialog on the render view of a shown viewer window, since a save captures what that
// view draws. The red box gives the picture a known colour in its middle.
class ScreenshotDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = showViewerWindow(env);
        view = window->getOSGRenderView();
        ASSERT_NE(view, nullptr);
        addBox(*env.model, OSG::Color3f(0.9f, 0.1f, 0.1f));
        dialog = std::make_unique<ScriptedDialog>(view->getWindow(), view->getRenderAction(), view);
    }
    void TearDown() override
    {
        // The dialog goes first: it was given the view, its window and its render action, which
        // belong to the viewer window destroyed next.
        dialog.reset();
        window.reset();
    }

    // Shows the dialog, as exec would, and presses Save.
    void save(const QString& file)
    {
        // The answer has to be in place before the click, because mouseClick delivers its events
        // at once and the save has run by the time it returns.
        dialog->answer = file;
        dialog->show();
        QTest::mouseClick(dialog->saveButton, Qt::LeftButton);
    }
    void setSize(int width, int height)
    {
        // Setting the sliders avoids the focus and typing that the edits need. A value outside 4
        // to 14832 would be clamped by the slider.
        dialog->widthSlider->setValue(width);
        dialog->heightSlider->setValue(height);
    }

    Environment env;
    std::unique_ptr<OSGViewerWindow> window;
    OSGRenderView* view = nullptr;
    std::unique_ptr<ScriptedDialog> dialog;
};

TEST_F(ScreenshotDialog, StartsAtFullHdWithItsControlsInOrder)
{
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_TRUE(dialog->windowTitle().isEmpty());
    // A QDialog that has not run yet already reports Rejected, so the tests of failed saves look
    // at the visibility and the errors as well.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(dialog->infoLabel->text(), "Please select a resolution and save the image");
    EXPECT_EQ(dialog->widthLabel->text(), "Width:");
    EXPECT_EQ(dialog->heightLabel->text(), "Height:");
    EXPECT_EQ(dialog->widthEdit->text(), "1920");
    EXPECT_EQ(dialog->heightEdit->text(), "1080");
    EXPECT_EQ(dialog->widthEdit->alignment(), Qt::AlignCenter);
    for (QSlider* slider : {dialog->widthSlider, dialog->heightSlider}) {
        EXPECT_EQ(slider->minimum(), 4);
        EXPECT_EQ(slider->maximum(), 14832);
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    }
    EXPECT_EQ(dialog->widthSlider->value(), 1920);
    EXPECT_EQ(dialog->heightSlider->value(), 1080);
    EXPECT_TRUE(dialog->saveButton->isDefault());
    EXPECT_FALSE(dialog->cancelButton->autoDefault());
    EXPECT_EQ(dialog->progressBar->minimum(), 0);
    EXPECT_EQ(dialog->progressBar->maximum(), 100);
    // A QProgressBar that has been given no value yet holds -1, one below its minimum of 0.
    EXPECT_EQ(dialog->progressBar->value(), -1);
    // Row by row: the text, width, height, the buttons (Cancel first), the progress bar.
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // The qualified name picks the grid of the form; plain layout would also match
    // QWidget::layout().
    dialog->Ui_OSGViewerScreenshotDialog::layout->getItemPosition(
        dialog->Ui_OSGViewerScreenshotDialog::layout->indexOf(dialog->progressBar), &row, &column, &rowSpan,
        &columnSpan);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(columnSpan, 2);
    EXPECT_EQ(dialog->buttonLayout->itemAt(0)->widget(), dialog->cancelButton);
    EXPECT_EQ(dialog->buttonLayout->itemAt(1)->widget(), dialog->saveButton);

    // The progress of a capture reaches the bar.
    dialog->setProgress(40);
    EXPECT_EQ(dialog->progressBar->value(), 40);
}

TEST_F(ScreenshotDialog, EditsMoveTheSlidersWithinTheirRange)
{
    // Focus leaving an edit finishes it, so the dialog must hold the focus.
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get(), VyrTest::WindowWaitMilliseconds));
    struct Case
    {
        QLineEdit* edit;
        QSlider* slider;
        const char* typed;
        int value;
        const char* shown;
    };
    // The cases share one dialog and depend on their order: "abc" takes the height from 1080 down
    // to 4, and that is what lets "xyz" and "2" start at the minimum.
    const Case cases[] = {
        {dialog->widthEdit, dialog->widthSlider, "20000", 14832, "14832"},
        {dialog->widthEdit, dialog->widthSlider, "800", 800, "800"},
        {dialog->heightEdit, dialog->heightSlider, "abc", 4, "4"},
        // Already at the minimum: the slider does not move, and the edit still shows what it holds.
        {dialog->heightEdit, dialog->heightSlider, "xyz", 4, "4"},
        {dialog->heightEdit, dialog->heightSlider, "2", 4, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        c.edit->setFocus();
        // Typing replaces the selection. Without it, 800 would be mixed into the 14832 left by the
        // case before.
        c.edit->selectAll();
        QTest::keyClicks(c.edit, c.typed);
        // Tab moves the focus on, which finishes the edit and hands its text to the slider.
        QTest::keyClick(c.edit, Qt::Key_Tab);
        EXPECT_EQ(c.slider->value(), c.value);
        EXPECT_EQ(c.edit->text().toStdString(), c.shown);
    }
    // The link works the other way too: a moved slider rewrites its edit.
    dialog->widthSlider->setValue(1234);
    EXPECT_EQ(dialog->widthEdit->text(), "1234");
}

TEST_F(ScreenshotDialog, TheFilterListsTheReadAndWriteSuffixesAndTheLastSuffixDecides)
{
    EXPECT_EQ(OSGViewerScreenshotDialog::fileFilter({"bmp", "png"}), "Images (*.bmp *.png)");
    const QStringList suffixes = OSGViewerScreenshotDialog::imageSuffixes();
    EXPECT_TRUE(suffixes.contains("png"));
    EXPECT_TRUE(suffixes.contains("bmp"));
    EXPECT_FALSE(suffixes.contains("hdr") && suffixes.size() == 1);

    struct Case
    {
        const char* file;
        bool accepted;
    };
    // Letter case does not matter and the text after the last dot decides: "shot.v2.png" passes by
    // its png, "shot.png.txt" fails by its txt. A dot in a folder name does not count, so
    // "/tmp/a.png/shot" has no suffix.
    const Case cases[] = {{"shot.png", true}, {"shot.PNG", true}, {"shot.v2.png", true},   {"/tmp/a.b/shot.Png", true},
                          {"shot.v2", false}, {"shot", false},    {"shot.png.txt", false}, {"/tmp/a.png/shot", false}};
    for (const Case& c : cases)
        EXPECT_EQ(OSGViewerScreenshotDialog::hasImageSuffix(c.file, {"bmp", "png"}), c.accepted) << c.file;
}

TEST_F(ScreenshotDialog, ASavedScreenshotIsWrittenAndAcceptsTheDialog)
{
    setSize(64, 48);
    // The name has two dots and a suffix in capitals, so the save has to apply the same suffix
    // rule as hasImageSuffix.
    const QString file = QString::fromStdString((env.dir.path() / "shot.v2.PNG").string());
    VyrTest::LogCapture log;
    save(file);
    ASSERT_EQ(dialog->filters.size(), 1);
    EXPECT_EQ(dialog->filters.front(),
              OSGViewerScreenshotDialog::fileFilter(OSGViewerScreenshotDialog::imageSuffixes()));
    EXPECT_TRUE(dialog->errors.isEmpty()) << dialog->errors.join("; ").toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->progressBar->value(), 100);
    EXPECT_FALSE(log.contains("ERROR"));

    OSG::ImageRecPtr written = OSG::Image::create();
    // Reading the file back proves that it is a real image of the chosen size, not just a file
    // that exists.
    ASSERT_TRUE(written->read(file.toLocal8Bit().constData()));
    EXPECT_EQ(written->getWidth(), 64);
    EXPECT_EQ(written->getHeight(), 48);
    // The red box in the middle of the picture.
    const OSG::UInt32 bpp = written->getBpp();
    // Row 24 of 48 and column 32 of 64 is pixel 24 * 64 + 32 = 1568; with 3 bytes per pixel that
    // is byte 4704. The sum relies on rows without padding.
    const OSG::UInt8* middle = written->getData() + bpp * (24 * 64 + 32);
    // The box is 0.9 red and 0.1 green, about 230 and 26 of 255; the bounds leave room for
    // shading.
    EXPECT_GT(middle[0], 150);
    EXPECT_LT(middle[1], 80);
}

TEST_F(ScreenshotDialog, FailuresAreShownAndLeaveTheDialogRejected)
{
    setSize(16, 16);
    const std::string folder = env.dir.path().string();
    struct Case
    {
        const char* what;
        QString file;
        // Null when the user is to see no message.
        const char* error;
        // Whether the save gets as far as taking the picture, told by the tiling line in the log.
        bool captured;
    };
    // The cases follow the order of the checks: an empty name ends the save quietly, a wrong
    // suffix stops it before the capture, and a missing folder shows only when the captured
    // picture is written.
    const Case cases[] = {
        {"cancelled", "", nullptr, false},
        {"suffix no image format has", QString::fromStdString(folder + "/shot.txt"),
         "Output file extension is not valid.", false},
        {"complete suffix without an image suffix", QString::fromStdString(folder + "/shot.png.v2"),
         "Output file extension is not valid.", false},
        {"folder that does not exist", QString::fromStdString(folder + "/missing/shot.png"),
         "Failed writing output file.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh dialog starts with no errors and a Rejected result, so nothing carries over from
        // the case before. It is also back at 1920 by 1080, hence the small size set again.
        dialog = std::make_unique<ScriptedDialog>(view->getWindow(), view->getRenderAction(), view);
        setSize(16, 16);
        VyrTest::LogCapture log;
        save(c.file);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(log.contains("Screenshot tiling"), c.captured);
        if (!c.error) {
            EXPECT_TRUE(dialog->errors.isEmpty());
            continue;
        }
        ASSERT_EQ(dialog->errors.size(), 1);
        EXPECT_EQ(dialog->errors.front().toStdString(), c.error);
        const std::string line = log.find(c.error);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // line begins with ERROR.
        EXPECT_EQ(line.rfind("ERROR", 0), 0u) << line;
    }

    // A capture that fails tells the user too; the capture logged why.
    dialog = std::make_unique<ScriptedDialog>(nullptr, view->getRenderAction(), view);
    // This dialog has no window, while the file name and its folder are good, so the save passes
    // the earlier checks and fails in the capture itself.
    VyrTest::LogCapture log;
    save(QString::fromStdString(folder + "/shot.png"));
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(dialog->errors.size(), 1);
    EXPECT_TRUE(log.contains("Window is NULL, cannot take screen shot."));
}

TEST_F(ScreenshotDialog, CancelClosesWithoutAFile)
{
    dialog->show();
    QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // No recorded filter means that the file dialog was not opened.
    EXPECT_TRUE(dialog->filters.isEmpty());
}

TEST_F(ScreenshotDialog, TheViewersScreenshotActionRunsTheDialogModally)
{
    QAction* screenshot = nullptr;
    for (QAction* action : window->getToolBar()->actions())
        if (action->text() == "Screenshot")
            screenshot = action;
    ASSERT_NE(screenshot, nullptr);
    std::string seen;
    // The trigger below blocks in the dialog's own event loop, so the check has to be scheduled
    // beforehand and runs inside that loop. Closing the dialog there lets the trigger return.
    QTimer::singleShot(100, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen = modal->metaObject()->className();
            modal->close();
        }
    });
    screenshot->trigger();
    EXPECT_EQ(seen, "OSGViewerScreenshotDialog");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
