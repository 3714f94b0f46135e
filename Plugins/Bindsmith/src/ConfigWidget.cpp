/*
 * Shows the registry's mappers in a tool box that is rebuilt from scratch instead of being
 * patched. Construction, a change event, a confirmed reset and a save all end in refresh(), so
 * pointers to the old tool box or its editors do not survive any of them.
 */
#include "ConfigWidget.h"

#include "ActionHandler.h"
#include "HIInputMapper.h"
#include "HIInputMappingConfiguration.h"
#include "HIManager.h"
#include "InputMappersChangedEvent.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>
#include <QToolBox>

#include <algorithm>
#include <vector>

namespace HI {

ConfigWidget::ConfigWidget(EventSystem* events, ::HIManager* registry, QWidget* parent)
    : QFrame(parent)
    , EventHandler(events, "HI::ConfigWidget", EventType::InputMappersChanged)
    , m_registry(registry)
{
    // Has to come first: it creates the buttons and configLayout, which the connections and
    // refresh() use.
    setupUi(this);
    connect(pbReset, &QPushButton::clicked, this, &ConfigWidget::resetAllInputMappings);
    connect(pbSave, &QPushButton::clicked, this, &ConfigWidget::saveAllInputMappings);
    refresh();
}

ConfigWidget::~ConfigWidget() = default;

bool ConfigWidget::handleEvent(Event& event)
{
    if (event.type != EventType::InputMappersChanged || static_cast<InputMappersChangedEvent&>(event).value != 1)
        return false;
    refresh();
    return true;
}

void ConfigWidget::refresh()
{
    if (!configLayout)
        return;
    configLayout->setContentsMargins(0, 0, 0, 0);
    configLayout->setSpacing(0);
    // takeAt() only detaches an item, so its widget and the item itself are deleted separately.
    // The old tool box takes its pages with it.
    while (QLayoutItem* item = configLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_toolBox = nullptr;

    std::vector<InputMapper*> mappers;
    if (m_registry)
        mappers.assign(m_registry->getInputMappers().begin(), m_registry->getInputMappers().end());
    const auto handlerName = [](const InputMapper* mapper) -> std::string {
        const ActionHandler* handler = mapper->getActionHandler();
        return handler ? handler->getName() : std::string();
    };
    // Puts equal names next to each other, which the numbering below relies on, and keeps the
    // registry's order among them.
    std::stable_sort(mappers.begin(), mappers.end(),
                     [&](const InputMapper* a, const InputMapper* b) { return handlerName(a) < handlerName(b); });

    m_toolBox = new QToolBox();
    configLayout->addWidget(m_toolBox);
    QString remembered;
    int n = 1;
    for (InputMapper* mapper : mappers) {
        QString title = QString::fromStdString(handlerName(mapper));
        // Compares with the plain name, not the numbered title, so three mappers named "b" become
        // "b", "b (1)" and "b (2)". A new name starts the count again.
        if (title == remembered) {
            title += QString(" (%1)").arg(n);
            ++n;
        } else {
            remembered = title;
            n = 1;
        }
        m_toolBox->addItem(mapper->createConfigurationWidget(), QIcon(), title);
    }
    configLayout->update();
}

bool ConfigWidget::confirmReset()
{
    return QMessageBox::question(
               this, QCoreApplication::translate("HIConfigWidget", "Reset all input mappings ..."),
               QCoreApplication::translate("HIConfigWidget", "Do you really want to reset all input mappings?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void ConfigWidget::resetAllInputMappings()
{
    if (!confirmReset())
        return;
    if (m_registry)
        m_registry->resetAllToDefault();
    refresh();
}

void ConfigWidget::saveAllInputMappings()
{
    if (m_registry)
        m_registry->saveAll();
    refresh();
}

} // namespace HI
