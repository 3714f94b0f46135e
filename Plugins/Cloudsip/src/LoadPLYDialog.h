#pragma once
// The modal dialog shown while a PLY file with custom vertex properties is read: it lists the
// standard properties found and offers one row per custom property (a check box, the geometry
// slot and the component it should fill). The checked rows are the property mapping.

#include "PlyPropertyMapping.h"
#include "ui_loadPLYDialog.h"

#include <QDialog>

#include <cstddef>
#include <string>
#include <vector>

class QGridLayout;

class LoadPLYDialog : public QDialog, public Ui_loadPLYDialog
{
    Q_OBJECT

public:
    // The most vertex properties the dialog offers: it builds a row of widgets for each, and
    // building many thousands keeps the program busy for minutes before the dialog shows.
    static constexpr std::size_t MaxProperties = 1024;

    explicit LoadPLYDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Forgets the rows and the standard properties found.
    void reset();
    void addStandardProperty(const std::string& name);
    // One row, whose slot list leaves out the slots the standard properties found so far fill.
    void addCustomProperty(const std::string& name);

    // One entry per checked row, in row order.
    PlyPropertyMapping getPropertyMapping() const;
    // Every row, checked or not, at INFO.
    void logPropertyMapping() const;

public slots:
    // Shows the standard properties found in the label and repaints.
    virtual void update();

private:
    bool hasStandard(const char* name) const;
    struct Row;
    bool readRow(int row, Row& out) const;

    std::vector<std::string> m_standardProperties;
    QGridLayout* m_grid;
    int m_rows = 0;
};
