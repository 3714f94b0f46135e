/*
 * Builds one editor row per action of a mapping and moves whole mappings between memory and files
 * the user picks. The rows write their edits straight into the mapping's entries, so saving
 * collects nothing from them, while loading changes the mapping and then signals the rows to show
 * it. With a null mapping, from the start or after a detach, nothing is read or written.
 */
#include "HIInputMappingConfiguration.h"

#include "HIInputMappingConfigurationElement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace HI {
namespace GUI {

namespace {

const char* const dialogCaption = "InputMapper ConfigFile";
const char* const dialogFilter = "*.xml *.imcf";

} // namespace

InputMappingConfiguration::InputMappingConfiguration(InputMapper::InputActionToInputEventMapping* mapping)
    : QFrame(nullptr)
    , m_mapping(mapping)
{
    setupUi(this);

    int widest = 0;
    if (m_mapping) {
        // Inserted at the top from the last action up, so the rows stand in list order.
        for (auto it = m_mapping->actions.rbegin(); it != m_mapping->actions.rend(); ++it) {
            auto* row = new InputMappingConfigurationElement(scrollAreaWidgetContents, &*it);
            // For actions A, B, C the rows go in as C, B, A, each above the one before, and end up
            // as A, B, C. Whatever the form's layout already holds stays below them, and m_rows
            // keeps the reversed order.
            verticalLayout->insertWidget(0, row);
            m_rows.push_back(row);
            if (auto* label = row->findChild<QLabel*>("lblConfigElement"))
                widest = std::max(widest, label->fontMetrics().horizontalAdvance(label->text()));
            connect(this, &InputMappingConfiguration::contentChanged, row,
                    &InputMappingConfigurationElement::updateGUI);
        }
    }

    for (QLabel* label : scrollAreaWidgetContents->findChildren<QLabel*>("lblConfigElement")) {
        // Equal minimum and maximum widths pin the name column to one size in every row: names 80
        // and 120 pixels wide give each label 130.
        label->setMinimumWidth(widest + 10);
        label->setMaximumWidth(widest + 10);
    }
    const QRegularExpression lineNames("lineEditConfigElement(Primary|Secondary)Binding");
    for (QLineEdit* line : scrollAreaWidgetContents->findChildren<QLineEdit*>(lineNames))
        line->setCursorPosition(0);

    connect(pbLoad, &QPushButton::clicked, this, &InputMappingConfiguration::loadBindingsFromFile);
    connect(pbSave, &QPushButton::clicked, this, &InputMappingConfiguration::saveBindingsToFile);
}

void InputMappingConfiguration::detach()
{
    m_mapping = nullptr;
    for (InputMappingConfigurationElement* row : m_rows)
        row->detach();
    setEnabled(false);
}

QString InputMappingConfiguration::chooseFile(bool forSaving)
{
    const QString caption = tr(dialogCaption);
    const QString folder = QCoreApplication::applicationDirPath();
    if (forSaving)
        return QFileDialog::getSaveFileName(this, caption, folder, dialogFilter);
    return QFileDialog::getOpenFileName(this, caption, folder, dialogFilter);
}

void InputMappingConfiguration::loadBindingsFromFile()
{
    // The dialog runs its own event loop, in which the page may be deleted or detached.
    const QPointer<InputMappingConfiguration> self(this);
    const QString file = chooseFile(false);
    // The order of the tests matters: m_mapping may be read only while the page still exists, and
    // a detach during the dialog shows here as null.
    if (!self || file.isEmpty() || !m_mapping)
        return;
    m_mapping->loadFromFile(QFile::encodeName(file).toStdString());
    emit contentChanged();
}

void InputMappingConfiguration::saveBindingsToFile()
{
    const QPointer<InputMappingConfiguration> self(this);
    const QString file = chooseFile(true);
    if (!self || file.isEmpty() || !m_mapping)
        return;
    m_mapping->saveToFile(QFile::encodeName(file).toStdString());
}

} // namespace GUI
} // namespace HI
