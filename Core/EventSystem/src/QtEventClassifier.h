#pragma once
// Sorting the Qt events a widget's filter sees into input events (type 1) and all others
// (type 2) for the event system.

#include "Event.h"

class QObject;
class QEvent;

// The record of event types 1 and 2.
struct QtEventRecord : Event
{
    QObject* watched = nullptr;
    QEvent* event = nullptr;
};

// Mouse, key, wheel, tablet, hover, touch (not cancel) and gesture (not native) events.
bool isQtInputEventType(int qtEventType);

// Stores the two pointers and returns true when the event is an input event; otherwise leaves
// the record alone and returns false.
bool fillQtInputEvent(QObject* watched, QEvent* event, QtEventRecord& record);
// The exact complement of fillQtInputEvent.
bool fillQtOtherEvent(QObject* watched, QEvent* event, QtEventRecord& record);
