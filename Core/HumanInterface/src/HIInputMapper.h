#pragma once
// Connects the named actions of one action handler to user input: each action has a primary and a
// secondary binding, and the Qt input events of the watched widget (type-1 events of the event
// system) fire plain actions or the start, progress and end of continuous ones.

#include "ActionDescription.h"
#include "EventHandler.h"
#include "HIInputEvent.h"
#include "RefusedFiles.h"

#include <QMouseEvent>
#include <QPointer>

#include <list>
#include <set>
#include <string>
#include <vector>

class EventSystem;
class QObject;

namespace HI {

class ActionHandler;

namespace GUI {
class InputMappingConfiguration;
}

class InputMapper : public EventHandler
{
public:
    struct ActionEntry
    {
        int id = 0;
        std::string name;
        ActionHandler* handler = nullptr;
        int mode = ActionDescription::Plain; // other values are kept and reported when dispatched
        InputEvent primary;
        InputEvent secondary;
    };

    // The mapper's actions and their bindings; what a mapping file holds. The editor widgets keep
    // pointers into the list, so entries are never added or removed after construction.
    class InputActionToInputEventMapping
    {
    public:
        // One action as a mapping file stores it.
        struct FileEntry
        {
            std::string m_actionHandler;
            std::string m_actionName;
            InputEvent m_input1;
            InputEvent m_input2;
        };

        // Reads a mapping file and applies its entries to the actions of equal handler and action
        // name; true when they were applied. Failures are logged, and a file that is there but
        // refused is noted in `refused`. The bindings stay as they were after a failure, unless it
        // came only after the entries (in the closing part of "map"): they are applied then.
        bool loadFromFile(const std::string& path);
        // Writes every action as a mapping file. Failures are logged. A file noted as refused is
        // first kept beside it ("<name>.refused", logged): it may hold the user's own bindings.
        void saveToFile(const std::string& path) const;

        // The file's entries applied to the actions; the later of two entries for one action wins.
        void apply(const std::list<FileEntry>& entries);
        std::list<FileEntry> toFileEntries() const;

        std::list<ActionEntry> actions;
        Util::RefusedFiles refused;
    };

    struct InputState
    {
        int x = 0;
        int y = 0;
        std::uint32_t buttons = 0;
        std::set<int> pressedKeys;
        std::uint32_t modifiers = 0;
        QEvent* lastEvent = nullptr; // the event being processed; null between events

        void update(QEvent* event);
    };

    // Registers with the event system as "InputMapper ('<handler name>')" for type-1 events. Only
    // descriptions of `handler` become actions; bindings start empty (the registry loads them).
    InputMapper(EventSystem* eventSystem, QObject* watched, ActionHandler* handler,
                const std::vector<ActionDescription>& actions);
    // Saves nothing and ends no running action. Editor pages still showing this mapper are
    // detached from it, so they cannot touch its freed actions.
    ~InputMapper() override;

    // Type-1 events of the watched object (of every object when none is watched).
    bool handleEvent(Event& event) override;
    // True when the event was taken by an action (or claimed for a gesture binding).
    bool processEvent(QEvent* event);
    // Fires a plain action, or ends a running continuous one, by id.
    void triggerAction(int actionId);
    void setProcessEventsFirst(bool processFirst) { m_processEventsFirst = processFirst; }

    std::list<ActionEntry> getActions() const { return m_mapping.actions; }
    InputActionToInputEventMapping& getMapping() { return m_mapping; }
    ActionHandler* getActionHandler() const { return m_handler; }
    QObject* getWatchedObject() const { return m_watched; }

    // Both always return true; failures are logged.
    bool loadBindings(const std::string& path);
    bool saveBindings(const std::string& path);

    // A new editor page on this mapper's actions, owned by the caller (include
    // HIInputMappingConfiguration.h to place it).
    GUI::InputMappingConfiguration* createConfigurationWidget();

private:
    bool fireAction(ActionEntry& action, bool isStart, bool isEnd);
    bool endIfFirstRunning(ActionEntry& action);
    bool holds(const ActionEntry& action, const InputEvent& event) const;

    bool m_processEventsFirst = false;
    InputActionToInputEventMapping m_mapping;
    InputState m_state;
    QMouseEvent m_lastPress;
    QObject* m_watched; // compared only, never dereferenced
    std::set<ActionEntry*> m_running;
    ActionHandler* m_handler;
    std::vector<QPointer<GUI::InputMappingConfiguration>> m_pages;
};

} // namespace HI
