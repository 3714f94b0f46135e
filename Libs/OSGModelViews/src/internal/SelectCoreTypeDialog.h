#pragma once
// The modal dialog that names a new scene node and picks the type of its core among every node-core
// type the scene graph can create at the moment it is filled (stage-library types included).

#include "ui_selectCoreTypeDialog.h"

#include <QDialog>

class SelectCoreTypeDialog : public QDialog, public Ui_selectCoreTypeDialog
{
    Q_OBJECT

public:
    explicit SelectCoreTypeDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    // Lists the creatable node-core types, sorted by name, and repaints.
    virtual void update();
};
