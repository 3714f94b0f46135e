/*
 * Fills the list of core types from the scene graph's type registry. The constructor only builds
 * the form, so update() has to run before the dialog is shown, and it rebuilds the list from
 * scratch each time.
 */
#include "SelectCoreTypeDialog.h"

#include "OSGFieldContainerFactory.h"
#include "OSGNodeCore.h"

SelectCoreTypeDialog::SelectCoreTypeDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
}

void SelectCoreTypeDialog::update()
{
    coreTypesListWidget->clear();
    OSG::FieldContainerFactory* factory = OSG::FieldContainerFactory::the();
    const OSG::FieldContainerType& nodeCore = OSG::NodeCore::getClassType();
    // A type without a prototype cannot be instantiated, so it is skipped.
    for (auto type = factory->beginTypes(); type != factory->endTypes(); ++type)
        if (type->second->isDerivedFrom(nodeCore) && type->second->getPrototype())
            coreTypesListWidget->addItem(QString::fromStdString(type->second->getName()));
    coreTypesListWidget->sortItems(Qt::AscendingOrder);
    QDialog::update();
}
