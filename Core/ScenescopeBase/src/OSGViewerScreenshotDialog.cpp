/*
 * Asks for the size and file of a screenshot, has the render view capture it and writes the image.
 * Each slider and its text field are kept equal, and the sliders' values are what the capture
 * receives. Saving runs from file name through the checks to capture and write, and each failure
 * shows a message and closes the dialog. The dialog also serves as the capture's progress
 * receiver, so it must outlive the call to the view.
 */
#include "OSGViewerScreenshotDialog.h"

#include "Logger.h"
#include "OSGRenderView.h"

#include "OSGImage.h"
#include "OSGImageFileHandler.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <list>

OSGViewerScreenshotDialog::OSGViewerScreenshotDialog(OSG::WindowRecPtr window, OSG::RenderActionRefPtr renderAction,
                                                     OSGRenderView* renderView)
    : QDialog(nullptr)
    , m_window(std::move(window))
    , m_renderAction(std::move(renderAction))
    , m_renderView(renderView)
{
    // The result stays Rejected until a file has been written.
    setResult(QDialog::Rejected);
    setupUi(this);
    // Slider and field can feed each other without a loop: setText() does not emit
    // editingFinished().
    connect(widthSlider, &QSlider::valueChanged, this, &OSGViewerScreenshotDialog::setTextXEdit);
    connect(widthEdit, &QLineEdit::editingFinished, this, &OSGViewerScreenshotDialog::textXChangedSlot);
    connect(heightSlider, &QSlider::valueChanged, this, &OSGViewerScreenshotDialog::setTextYEdit);
    connect(heightEdit, &QLineEdit::editingFinished, this, &OSGViewerScreenshotDialog::textYChangedSlot);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::close);
    connect(saveButton, &QPushButton::clicked, this, &OSGViewerScreenshotDialog::saveBtnClickedSlot);
}

OSGViewerScreenshotDialog::~OSGViewerScreenshotDialog() = default;

void OSGViewerScreenshotDialog::setProgress(OSG::UInt32 progress)
{
    progressBar->setValue(static_cast<int>(progress));
    // The capture runs on the GUI thread: only the bar is painted, no other event is taken.
    progressBar->repaint();
}

QStringList OSGViewerScreenshotDialog::imageSuffixes()
{
    std::list<const OSG::Char8*> suffixes;
    OSG::ImageFileHandler::the()->getSuffixList(suffixes, OSG::ImageFileType::OSG_READ_SUPPORTED
                                                              | OSG::ImageFileType::OSG_WRITE_SUPPORTED);
    QStringList list;
    for (const OSG::Char8* suffix : suffixes)
        list << QString::fromLocal8Bit(suffix);
    return list;
}

// The suffixes "png" and "jpg" give "Images (*.png *.jpg)".
QString OSGViewerScreenshotDialog::fileFilter(const QStringList& suffixes)
{
    return "Images (*." + suffixes.join(" *.") + ")";
}

// Only the part after the last dot counts, in either case: "shot.v2.PNG" matches "png", while
// "shot" has no suffix and is refused.
bool OSGViewerScreenshotDialog::hasImageSuffix(const QString& fileName, const QStringList& suffixes)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return !suffix.isEmpty() && suffixes.contains(suffix, Qt::CaseInsensitive);
}

void OSGViewerScreenshotDialog::setTextXEdit(int number)
{
    widthEdit->setText(QString::number(number));
}

void OSGViewerScreenshotDialog::setTextYEdit(int number)
{
    heightEdit->setText(QString::number(number));
}

// The slider holds the size: an edit that does not move it (a text that is no number, or a value
// clamped to where the slider already stands) is set back to the slider's value.
void OSGViewerScreenshotDialog::textXChangedSlot()
{
    // toInt() gives 0 for text that is no number, and setValue() clamps into the slider's range.
    // When the slider does not move, valueChanged stays silent, hence the explicit write-back on
    // the next line.
    widthSlider->setValue(widthEdit->text().toInt());
    setTextXEdit(widthSlider->value());
}

void OSGViewerScreenshotDialog::textYChangedSlot()
{
    heightSlider->setValue(heightEdit->text().toInt());
    setTextYEdit(heightSlider->value());
}

QString OSGViewerScreenshotDialog::askSaveFileName(const QString& filter)
{
    return QFileDialog::getSaveFileName(this, "Save Screenshot...", QString(), filter);
}

void OSGViewerScreenshotDialog::showError(const QString& text)
{
    QMessageBox::critical(this, "Screenshot", text);
}

// Closes the dialog but does not leave the calling method, so callers must return right after it.
void OSGViewerScreenshotDialog::fail(const QString& text)
{
    VLOG_ERROR << text.toStdString();
    showError(text);
    close();
}

// The checks on the file come before the capture, so a bad name is refused without rendering any
// tile. Filter and suffix check use the same list and cannot disagree.
void OSGViewerScreenshotDialog::saveBtnClickedSlot()
{
    const QStringList suffixes = imageSuffixes();
    const QString fileName = askSaveFileName(fileFilter(suffixes));
    // An empty name means that the file dialog was cancelled; this closes without an error
    // message.
    if (fileName.isEmpty()) {
        close();
        return;
    }
    const QFileInfo file(fileName);
    // A file that does not exist yet passes this check; if its directory refuses it, the write
    // below fails instead.
    if (file.exists() && !file.isWritable()) {
        fail("Output file is not writable.");
        return;
    }
    if (!hasImageSuffix(fileName, suffixes)) {
        fail("Output file extension is not valid.");
        return;
    }
    OSG::ImageRecPtr image;
    if (!m_renderView
        || !m_renderView->takeScreenshot(m_window, m_renderAction, static_cast<OSG::UInt32>(widthSlider->value()),
                                         static_cast<OSG::UInt32>(heightSlider->value()), image, this)) {
        // The capture logged its reason.
        showError("The screenshot could not be taken; the log tells why.");
        close();
        return;
    }
    // The image library picks the file format from the name's suffix, which is why the suffix was
    // checked beforehand.
    if (!image || !image->write(fileName.toLocal8Bit().constData())) {
        fail("Failed writing output file.");
        return;
    }
    done(QDialog::Accepted);
}
