/*
 * Registers itself with an event system for other Qt events and turns each drop it is offered into
 * a signal.
 */
#include "DropEventHelper.h"

#include "QtEventClassifier.h"

#include <QDropEvent>

DropEventHelper::DropEventHelper(EventSystem* eventSystem, QObject* parent)
    : QObject(nullptr)
    , EventHandler(eventSystem, "DropEventHelper", EventType::QtOther)
{
    if (parent)
        setParent(parent);
}

bool DropEventHelper::handleEvent(Event& event)
{
    // Only records of type 2 pass the mask; they carry the Qt event.
    if (!(event.type & EventType::QtOther))
        return false;
    // The cast is unchecked, so a record carrying this mask bit must be a QtEventRecord.
    QEvent* qtEvent = static_cast<QtEventRecord&>(event).event;
    if (!qtEvent || qtEvent->type() != QEvent::Drop)
        return false;
    emit newDropEvent(static_cast<const QDropEvent*>(qtEvent));
    return true;
}
