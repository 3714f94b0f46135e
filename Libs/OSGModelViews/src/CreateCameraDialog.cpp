/*
 * Lets the user enter a camera's planes and projection values, showing only the rows that fit the
 * chosen type. A change of type or of either plane runs updateAcceptance, which enables OK only
 * while hasValidPlanes holds, and accept repeats that check. The widgets come from setupUi, so it
 * has to run before anything touches them.
 */
#include "CreateCameraDialog.h"

#include <QPushButton>

CreateCameraDialog::CreateCameraDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    connect(cameraTypeComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CreateCameraDialog::cameraTypeChanged);
    for (QDoubleSpinBox* plane : {nearPlaneDoubleSpinBox, farPlaneDoubleSpinBox})
        connect(plane, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &CreateCameraDialog::updateAcceptance);
    // The type takes part in the check too, because the near plane rule differs between the two
    // types.
    connect(cameraTypeComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CreateCameraDialog::updateAcceptance);
    // Signals report changes only, so the starting state is set by hand; it matches type index 0,
    // perspective.
    hideOrthographicSettings();
    updateAcceptance();
}

// With near 0 and far 10 a perspective camera is refused and an orthographic one accepted; equal
// planes fail for both.
bool CreateCameraDialog::hasValidPlanes() const
{
    const double nearPlane = nearPlaneDoubleSpinBox->value();
    const bool perspective = cameraTypeComboBox->currentIndex() == 0;
    return (!perspective || nearPlane > 0.0) && farPlaneDoubleSpinBox->value() > nearPlane;
}

void CreateCameraDialog::updateAcceptance()
{
    QPushButton* ok = buttonBox->button(QDialogButtonBox::Ok);
    const bool valid = hasValidPlanes();
    ok->setEnabled(valid);
    ok->setToolTip(valid ? QString()
                         : tr("The far plane must lie beyond the near plane, and a perspective camera needs a "
                              "near plane above 0."));
}

// Accept can be reached without the OK button, so the check is repeated; with invalid planes the
// dialog simply stays open.
void CreateCameraDialog::accept()
{
    if (hasValidPlanes())
        QDialog::accept();
}

// One set of rows is hidden before the other is shown, so both never take up space together. Any
// other index, such as -1 for no selection, changes nothing.
void CreateCameraDialog::cameraTypeChanged(int newCameraType)
{
    if (newCameraType == 0) {
        hideOrthographicSettings();
        setPerspectiveRowsVisible(true);
        adjustSize();
    } else if (newCameraType == 1) {
        setPerspectiveRowsVisible(false);
        adjustSize();
        showOrthographicSettings();
    }
}

void CreateCameraDialog::setOrthographicRowsVisible(bool visible)
{
    // The casts give labels and spin boxes one common type, which the braced list needs in order
    // to compile.
    for (QWidget* widget :
         {static_cast<QWidget*>(orthographicHorizontalSizeLabel),
          static_cast<QWidget*>(orthographicHorizontalSizeDoubleSpinBox),
          static_cast<QWidget*>(orthographicVerticalSizeLabel),
          static_cast<QWidget*>(orthographicVerticalSizeDoubleSpinBox), static_cast<QWidget*>(orthographicAspectLabel),
          static_cast<QWidget*>(orthographicAspectDoubleSpinBox)})
        widget->setVisible(visible);
    adjustSize();
}

// Unlike its orthographic counterpart this does not resize the dialog, so callers must call
// adjustSize themselves.
void CreateCameraDialog::setPerspectiveRowsVisible(bool visible)
{
    for (QWidget* widget :
         {static_cast<QWidget*>(perspectiveFovLabel), static_cast<QWidget*>(perspectiveFovDoubleSpinBox),
          static_cast<QWidget*>(perspectiveAspectLabel), static_cast<QWidget*>(perspectiveAspectDoubleSpinBox)})
        widget->setVisible(visible);
}

void CreateCameraDialog::hideOrthographicSettings()
{
    setOrthographicRowsVisible(false);
}

void CreateCameraDialog::showOrthographicSettings()
{
    setOrthographicRowsVisible(true);
}

void CreateCameraDialog::hidePerspectiveSettings()
{
    setPerspectiveRowsVisible(false);
    adjustSize();
}

void CreateCameraDialog::showPerspectiveSettings()
{
    setPerspectiveRowsVisible(true);
    adjustSize();
}
