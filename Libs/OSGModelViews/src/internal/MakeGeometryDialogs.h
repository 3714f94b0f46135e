#pragma once
// The six dialogs that ask for the parameters of a primitive shape before the command factory adds
// it to the scene. Each is its Designer form and nothing more: the factory reads the controls by
// their object names after an accepted modal run. The count spin boxes take only the counts the
// factory accepts, so no count is cut when it is narrowed to 16 bits.

#include "ui_makeBoxDialog.h"
#include "ui_makeConeDialog.h"
#include "ui_makeCylinderDialog.h"
#include "ui_makePlaneDialog.h"
#include "ui_makeSphereDialog.h"
#include "ui_makeTorusDialog.h"

#include <QDialog>

class MakePlaneDialog : public QDialog, public Ui_makePlaneDialog
{
    Q_OBJECT
public:
    explicit MakePlaneDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
public slots:
    virtual void update();
};

class MakeBoxDialog : public QDialog, public Ui_makeBoxDialog
{
    Q_OBJECT
public:
    explicit MakeBoxDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
public slots:
    virtual void update();
};

class MakeConeDialog : public QDialog, public Ui_makeConeDialog
{
    Q_OBJECT
public:
    explicit MakeConeDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
public slots:
    virtual void update();
};

class MakeCylinderDialog : public QDialog, public Ui_makeCylinderDialog
{
    Q_OBJECT
public:
    explicit MakeCylinderDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
public slots:
    virtual void update();
};

class MakeTorusDialog : public QDialog, public Ui_makeTorusDialog
{
    Q_OBJECT
public:
    explicit MakeTorusDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
public slots:
    virtual void update();
};

class MakeSphereDialog : public QDialog, public Ui_makeSphereDialog
{
    Q_OBJECT
public:
    explicit MakeSphereDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
public slots:
    virtual void update();
};
