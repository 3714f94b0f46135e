#pragma once
// The page that configures every input mapping: one tool-box page per input mapper of the kernel's
// registry, sorted by the name of the mapper's action handler, each with the mapper's own binding
// editor, above the buttons "reset all to default" and "save all". It rebuilds itself whenever the
// registry announces a change of its mappers, so mappers created or removed later appear and vanish.

#include "EventHandler.h"

#include "ui_HIConfigWidget.h"

#include <QFrame>

class EventSystem;
class HIManager;
class QToolBox;

namespace HI {

class ConfigWidget : public QFrame, public EventHandler, private Ui_HIConfigWidget
{
    Q_OBJECT

public:
    // A null registry gives an empty page.
    ConfigWidget(EventSystem* events, ::HIManager* registry, QWidget* parent = nullptr);
    ~ConfigWidget() override;

    // Type-32 events with the value 1 rebuild the page and end there.
    bool handleEvent(Event& event) override;

    // Rebuilds the tool box from the registry's mappers.
    void refresh();
    // The current tool box (replaced by every refresh); null before the first.
    QToolBox* getToolBox() const { return m_toolBox; }

public slots:
    // Asks first; on yes every mapper reloads its default bindings.
    void resetAllInputMappings();
    // Every mapper writes its bindings to its user file.
    void saveAllInputMappings();

protected:
    // The question before "reset all to default"; true for yes.
    virtual bool confirmReset();

private:
    ::HIManager* m_registry;
    QToolBox* m_toolBox = nullptr;
};

} // namespace HI
