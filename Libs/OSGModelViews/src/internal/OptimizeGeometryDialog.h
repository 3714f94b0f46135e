#pragma once
// The dialog that chooses which calculations and optimisations run on the geometry of the selected
// subtrees: whether to recurse through child nodes, and an option map from text key to number that
// the geometry-optimisation command reads by these exact keys.

#include "ui_OptimizeGeometryDialog.h"

#include <QDialog>

#include <map>
#include <string>

class OptimizeGeometryDialog : public QDialog, public Ui_OptimizeGeometryDialog
{
    Q_OBJECT

public:
    explicit OptimizeGeometryDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    bool isRecursive() const;
    // Built anew from the controls on every call. Eight keys are always present; the others only
    // while the check box that governs them is checked.
    std::map<std::string, double> getOptions() const;

public slots:
    virtual void update();
};
