/*
 * Builds the question from its form, ties the button box to accept and reject, and preselects the
 * new scene, so an untouched dialog, once accepted, means replacing.
 */
#include "AddFilesToSceneDialog.h"

#include <QDialogButtonBox>
#include <QRadioButton>

AddFilesToSceneDialog::AddFilesToSceneDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    createNewSceneRadioButton->setChecked(true);
}

bool AddFilesToSceneDialog::replacesScene() const
{
    return createNewSceneRadioButton->isChecked();
}

void AddFilesToSceneDialog::update()
{
    QWidget::update();
}
