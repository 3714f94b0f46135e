#pragma once
// A small form that shows one camera: its type, near and far planes, and the field of view of a
// perspective camera or the sizes of an orthographic one, with the rows that do not apply hidden.
// The owner connects the public widgets to its own camera setters; the editor writes nothing back.

#include "ui_CameraEditorWidget.h"

#include "OSGCamera.h"

#include <QWidget>

class CameraEditorWidget : public QWidget, public Ui_CameraEditorWidget
{
    Q_OBJECT

public:
    explicit CameraEditorWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit CameraEditorWidget(OSG::CameraRecPtr camera, QWidget* parent = nullptr,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    ~CameraEditorWidget() override;

    // Keeps the camera (null allowed) and shows its values.
    void setCamera(OSG::CameraRecPtr camera);
    OSG::CameraRecPtr getCamera() const { return m_camera; }

protected:
    // Fills the form from the kept camera. The widgets' signals stay silent meanwhile: a receiver
    // that writes them into the camera would otherwise get the values rounded to the spin boxes'
    // decimals and ranges back (a near plane of 1e-9 would become 0).
    virtual void updateFromCamera();

private:
    void showPerspectiveRows(bool perspective);

    OSG::CameraRecPtr m_camera;
};
