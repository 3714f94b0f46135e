#pragma once
// The screenshot dialog of a render view: asks for the pixel size of a screenshot and for the image
// file, lets the view capture its scene at that size and writes the image in the format of the
// file's suffix. Failures are logged and shown to the user.

#include "OSGUScreenshot.h"

#include "OSGRenderAction.h"
#include "OSGWindow.h"

#include "ui_OSGViewerScreenshotDialog.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class OSGRenderView;

class OSGViewerScreenshotDialog : public QDialog, public OSGU::Screenshot::Progress, public Ui_OSGViewerScreenshotDialog
{
    Q_OBJECT

public:
    OSGViewerScreenshotDialog(OSG::WindowRecPtr window, OSG::RenderActionRefPtr renderAction,
                              OSGRenderView* renderView);
    ~OSGViewerScreenshotDialog() override;

    void setProgress(OSG::UInt32 progress) override;

    // The suffixes of the image formats that can be both read and written, in the handler's order.
    static QStringList imageSuffixes();
    // "Images (*.bmp *.png)" for the suffixes bmp and png.
    static QString fileFilter(const QStringList& suffixes);
    // Whether the file's last suffix is one of the suffixes, whatever its case.
    static bool hasImageSuffix(const QString& fileName, const QStringList& suffixes);

public slots:
    void setTextXEdit(int number);
    void setTextYEdit(int number);
    void textXChangedSlot();
    void textYChangedSlot();
    void saveBtnClickedSlot();

protected:
    // The file the user chooses to save to; empty when cancelled.
    virtual QString askSaveFileName(const QString& filter);
    // Tells the user why no screenshot was saved.
    virtual void showError(const QString& text);

private:
    // Logs the failure, tells the user and closes the dialog.
    void fail(const QString& text);

    OSG::WindowRecPtr m_window;
    OSG::RenderActionRefPtr m_renderAction;
    OSGRenderView* m_renderView;
};
