#pragma once
// The log console: a table of log lines (level, time, information) filtered by level and by a
// regular expression, with copying of a line to the clipboard and opening of the log file.
// It is a user sink of the logging layer; lines reach the table through queued calls, so rows
// are appended by the event loop of the console's thread, never inside a log statement.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QLineEdit;
class QPoint;
class QPushButton;
class QStandardItemModel;
class QTableView;

class ConsoleWidget : public QWidget
{
    Q_OBJECT

public:
    class StandardItem;
    class SortFilterProxyModel;
    class VyrLoggerMessageHandler;

    // Opens the log file for the user without blocking; false when it could not.
    using LogFileOpener = std::function<bool(const std::string& path)>;

    // Shows the lines already in the log file, then every line logged while the console lives.
    // Without a log file on disk (empty path, unwritable folder) "Open LogFile" stays disabled
    // and the kept start-up lines are shown instead.
    explicit ConsoleWidget(const std::string& logFilePath, QWidget* parent = nullptr);
    ~ConsoleWidget() override;

    const std::string& getLogFilePath() const { return m_logFilePath; }

    // Replaces the default opener (the desktop's handler for the file, started detached).
    void setLogFileOpener(LogFileOpener opener);

signals:
    // Emitted after every appended row and every filter change.
    void bottomScroll();

public slots:
    // Applies the level boxes and the custom expression (matched against the "Information"
    // column). An invalid expression is logged and the previous one stays in force.
    void filter();
    void openLogFile();
    void copyToClipboard();
    void viewContextMenu(const QPoint& point);

private slots:
    // One whole formatted log line; invoked by name through queued calls.
    void addLogText_internal(std::string line);

private:
    void buildLayout();
    void readLogFile();
    bool logFileExists() const;

    QCheckBox* m_infoBox;
    QCheckBox* m_errorBox;
    QCheckBox* m_debugBox;
    QCheckBox* m_warningBox;
    QCheckBox* m_fatalBox;
    QCheckBox* m_traceBox;
    QLineEdit* m_customFilter;
    QAction* m_copyAction;
    StandardItem* m_contextItem = nullptr;
    SortFilterProxyModel* m_proxy;
    QStandardItemModel* m_model;
    QTableView* m_view;
    QPushButton* m_openButton = nullptr;
    std::unique_ptr<VyrLoggerMessageHandler> m_handler;
    std::string m_logFilePath;
    LogFileOpener m_opener;
    QString m_reportedBadPattern; // the last invalid expression logged, so it is logged once
};
