#pragma once
// The question asked when files are dropped onto a scene that is already loaded: add the files to
// the scene, or let the first of them replace it ("Create new scene from selected files", the
// default). The dialog only offers the choice; the main window reads it.

#include "ui_AddToSceneDialog.h"

#include <QDialog>

class AddFilesToSceneDialog : public QDialog, public Ui_AddToSceneDialog
{
    Q_OBJECT

public:
    explicit AddFilesToSceneDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Whether the first file replaces the scene.
    bool replacesScene() const;

public slots:
    virtual void update();
};
