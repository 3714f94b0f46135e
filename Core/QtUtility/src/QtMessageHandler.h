#pragma once
// Re-logs Qt's own warnings and errors through the logging layer, so they reach standard error,
// the log file and the console.

#include <QString>
#include <QtGlobal>

// Installs qtMessageHandler as Qt's process-wide message handler. Called once at start-up.
void installQtMessageHandler();

// Ignores debug messages and empty texts; logs the rest with a "Qt<Type>Msg:" prefix at the
// matching level. A fatal message aborts the process after it has been logged.
void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
