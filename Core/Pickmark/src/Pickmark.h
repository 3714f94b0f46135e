#pragma once
// The selection plug-in: gives every viewer selection by mouse picking. The host asks it once per
// viewer for an input mapper, which drives one selection action handler bound to that viewer's
// render view and model; the bindings come from "Selection.xml". It also contributes a tool bar
// with one checkable button and answers the interface query for its own class identifier.

#include "EventHandler.h"
#include "IPickmark.h"
#include "Plugin.h"
#include "QtInteractionPluginAPI.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QAction;
class QToolBar;

namespace HI {
class ActionHandler;
}

class Pickmark : public QObject, public QtInteraction, public Plugin, public IPickmark, public EventHandler
{
    Q_OBJECT

public:
    // The plug-in's class identifier, 915dbdfb-f01a-48a8-9ccb-d34db2557e39.
    static const boost::uuids::uuid& classId();

    Pickmark(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info);
    // Removes the handlers' input mappers (which saves their bindings), then deletes the handlers.
    ~Pickmark() override;

    // The IPickmark part for the plug-in's own class identifier, else null.
    void* queryInterface(const boost::uuids::uuid& interfaceId) override;

    HI::InputMapper* createInputMapper(QWidget* renderView, IOSGViewer* viewer, std::shared_ptr<IOSGModel> model,
                                       ConfigFileLocation location) override;
    void releaseModels() override;

    // Model events pass by unconsumed.
    bool handleEvent(Event& event) override;

    const std::vector<HI::ActionHandler*>& getActionHandlers() const { return m_actionHandlers; }
    QAction* getToggleAction() const { return m_toggleAction; }

public slots:
    // The button has no effect in either state.
    void handleToggle();

private:
    std::vector<HI::ActionHandler*> m_actionHandlers;
    QAction* m_toggleAction = nullptr;
    // Deleted with the plug-in unless a main window took it.
    QPointer<QToolBar> m_toolBar;
};
