#include "AddFilesToSceneDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

void Ui_AddToSceneDialog::setupUi(QDialog* AddToSceneDialog)
{
    if (AddToSceneDialog->objectName().isEmpty())
        AddToSceneDialog->setObjectName("AddToSceneDialog");
    AddToSceneDialog->resize(229, 106);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHorizontalStretch(229);
    policy.setVerticalStretch(106);
    AddToSceneDialog->setSizePolicy(policy);
    AddToSceneDialog->setMaximumSize(QSize(229, 106));

    verticalLayout = new QVBoxLayout(AddToSceneDialog);
    verticalLayout->setObjectName("verticalLayout");
    questionLabel = new QLabel(AddToSceneDialog);
    questionLabel->setObjectName("questionLabel");
    verticalLayout->addWidget(questionLabel);
    // Siblings, so the two choices exclude each other.
    addToSceneRadioButton = new QRadioButton(AddToSceneDialog);
    addToSceneRadioButton->setObjectName("addToSceneRadioButton");
    verticalLayout->addWidget(addToSceneRadioButton);
    createNewSceneRadioButton = new QRadioButton(AddToSceneDialog);
    createNewSceneRadioButton->setObjectName("createNewSceneRadioButton");
    verticalLayout->addWidget(createNewSceneRadioButton);
    buttonBox = new QDialogButtonBox(AddToSceneDialog);
    buttonBox->setObjectName("buttonBox");
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);

    retranslateUi(AddToSceneDialog);
}

void Ui_AddToSceneDialog::retranslateUi(QDialog* AddToSceneDialog)
{
    const auto text = [](const char* source) { return QCoreApplication::translate("AddToSceneDialog", source); };
    AddToSceneDialog->setWindowTitle(text("Dialog"));
    questionLabel->setText(text("In which way do you want to add your files:"));
    addToSceneRadioButton->setText(text("Add files to scene"));
    createNewSceneRadioButton->setText(text("Create new scene from selected files"));
}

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
