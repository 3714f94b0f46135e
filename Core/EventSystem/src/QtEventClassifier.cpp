/*
 * Splits Qt events by type into two groups and stores the pointers in the record of the matching
 * group. For a non-null event exactly one of the two fill functions succeeds; for a null one both
 * return false. Neither sets the record's type word, which is left to the caller.
 */
#include "QtEventClassifier.h"

#include <QEvent>

bool isQtInputEventType(int qtEventType)
{
    switch (qtEventType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
        return true;
    default:
        return false;
    }
}

bool fillQtInputEvent(QObject* watched, QEvent* event, QtEventRecord& record)
{
    if (!event || !isQtInputEventType(event->type()))
        return false;
    // Only the pointers are stored, so the record is of use no longer than the event lives.
    record.watched = watched;
    record.event = event;
    return true;
}

bool fillQtOtherEvent(QObject* watched, QEvent* event, QtEventRecord& record)
{
    if (!event || isQtInputEventType(event->type()))
        return false;
    record.watched = watched;
    record.event = event;
    return true;
}
