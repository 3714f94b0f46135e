#include "SettingsRows.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>

namespace PipelineSettingsRows {

QHBoxLayout* labelledRow(const QString& text, std::initializer_list<QWidget*> controls)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(text));
    for (QWidget* control : controls)
        row->addWidget(control);
    return row;
}

QDoubleSpinBox* spinBox(double value, double upper, double lower, double step, int decimals)
{
    auto* box = new QDoubleSpinBox;
    // Before the value, which the box rounds to its places.
    box->setDecimals(decimals);
    box->setValue(value);
    box->setMaximum(upper);
    box->setMinimum(lower);
    box->setSingleStep(step);
    return box;
}

void setTopAlignedLayout(QDialog* dialog, QBoxLayout* layout)
{
    layout->setAlignment(Qt::AlignTop);
    // A widget takes a new layout only when it has none.
    delete dialog->layout();
    dialog->setLayout(layout);
}

} // namespace PipelineSettingsRows
