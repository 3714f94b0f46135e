#pragma once
// The Qt event by which a web-server plug-in talks to a pipeline object: a text. Its type is a
// fixed number, so that the plug-in's copy of this code and the host's agree on it.

#include <QEvent>
#include <QString>

class EventWebServer : public QEvent
{
public:
    static constexpr QEvent::Type Type = static_cast<QEvent::Type>(QEvent::User + 0x5753);

    explicit EventWebServer(const QString& text)
        : QEvent(Type)
        , m_text(text)
    {}

    const QString& getText() const { return m_text; }

private:
    QString m_text;
};
