#pragma once
// Building blocks of the pipelines' settings panels: a labelled row and the layout that stacks
// the rows under the pipeline's name label.

#include <QString>

class QBoxLayout;
class QDialog;
class QDoubleSpinBox;
class QHBoxLayout;
class QWidget;

namespace PipelineSettingsRows {

// A horizontal row: a label with the text, then the controls in order.
QHBoxLayout* labelledRow(const QString& text, std::initializer_list<QWidget*> controls);

// A spin box showing `decimals` places, given its value, upper bound, lower bound and step.
QDoubleSpinBox* spinBox(double value, double upper, double lower, double step, int decimals = 2);

// A vertical layout aligned to the top replaces whatever layout the dialog had.
void setTopAlignedLayout(QDialog* dialog, QBoxLayout* layout);

} // namespace PipelineSettingsRows
