#pragma once
// Turns drop events that a render view passes to the kernel's event system (type 2, other Qt
// events) into a Qt signal for the main window.

#include "EventHandler.h"

#include <QObject>

class EventSystem;
class QDropEvent;

class DropEventHelper : public QObject, public EventHandler
{
    Q_OBJECT

public:
    // Registers as "DropEventHelper" with mask 2; the Qt parent, when given, owns the helper.
    explicit DropEventHelper(EventSystem* eventSystem, QObject* parent = nullptr);

    // Takes a drop (emits newDropEvent, returns true); any other event goes on to later handlers.
    bool handleEvent(Event& event) override;

signals:
    // The event is valid only during the emission.
    void newDropEvent(const QDropEvent* dropEvent);
};
