#pragma once
// The modal dialog that describes a new camera: its type, name, near and far planes, and its field
// of view and aspect (perspective) or its sizes and aspect (orthographic); only the rows of the
// chosen type are shown. OK stays disabled while the planes give no usable depth range.

#include "ui_createCameraDialog.h"

#include <QDialog>

class CreateCameraDialog : public QDialog, public Ui_createCameraDialog
{
    Q_OBJECT

public:
    explicit CreateCameraDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // A perspective camera needs a near plane above 0; every camera a far plane beyond the near one.
    bool hasValidPlanes() const;

public slots:
    // 0 shows the perspective rows, 1 the orthographic ones; other values change nothing.
    void cameraTypeChanged(int newCameraType);
    void hideOrthographicSettings();
    void showOrthographicSettings();
    void hidePerspectiveSettings();
    void showPerspectiveSettings();

    void accept() override;

private slots:
    void updateAcceptance();

private:
    void setOrthographicRowsVisible(bool visible);
    void setPerspectiveRowsVisible(bool visible);
};
