#include "QtMessageHandler.h"

#include "Logger.h"

#include <cstdlib>
#include <string>

namespace {

struct Mapping
{
    unsigned level;
    const char* prefix; // without the blank behind the colon
};

Mapping mappingOf(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg:
        return {Logger::LevelWarn, "QtWarningMsg:"};
    case QtCriticalMsg:
        return {Logger::LevelError, "QtCriticalMsg:"};
    case QtFatalMsg:
        return {Logger::LevelFatal, "QtFatalMsg:"};
    default:
        return {Logger::LevelInfo, "QtUnknownMsg:"};
    }
}

} // namespace

void installQtMessageHandler()
{
    qInstallMessageHandler(qtMessageHandler);
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (message.isEmpty() || type == QtDebugMsg)
        return;

    const std::string text = message.toStdString();
    const bool endsWithNewline = text.back() == '\n';
    const Mapping mapping = mappingOf(type);
    // Warnings and critical messages always keep the blank behind the prefix; the others keep it
    // only when the text brings its own line end.
    const bool blank = endsWithNewline || type == QtWarningMsg || type == QtCriticalMsg;
    {
        // A statement of its own rather than VLOG: the line end is added only when the text
        // lacks one.
        using namespace Logger::PrivateUtil;
        Message line(__FILE__, __LINE__, mapping.level, getLogger(nullptr));
        line.stream() << getModuleName(nullptr) << ' ' << mapping.prefix << (blank ? " " : "") << text;
        if (!endsWithNewline)
            line.stream() << '\n';
    } // delivered here

    if (type == QtFatalMsg)
        std::abort();
}
