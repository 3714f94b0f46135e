#include "ConsoleWidget.h"

#include "ConsoleSortFilterProxyModel.h"
#include "ConsoleStandardItem.h"
#include "Logger.h"
#include "LoggerUtil.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMetaType>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <fstream>

namespace {

enum Column
{
    LevelColumn = 0,
    TimeColumn = 1,
    InformationColumn = 2,
};

// The level (up to the first blank), the time (up to the next) and the rest of a log line.
struct LineParts
{
    std::string level, time, information;
};

LineParts splitLine(const std::string& line)
{
    LineParts parts;
    const std::size_t first = line.find(' ');
    parts.level = line.substr(0, first);
    if (first == std::string::npos)
        return parts;
    const std::size_t second = line.find(' ', first + 1);
    parts.time = line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (second != std::string::npos)
        parts.information = line.substr(second + 1);
    return parts;
}

bool openWithDesktop(const std::string& path)
{
    // The desktop's handler for the file, started detached: no command interpreter, no waiting.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(path.c_str())));
}

} // namespace

// The console's sink in the logging layer. Runs on whatever thread logs, under the logger's lock,
// so it only queues the line for the console's thread: a copy of it travels as the argument of a
// queued call, and Qt drops the call when the console is gone before it runs.
class ConsoleWidget::VyrLoggerMessageHandler : public Logger::Util::IMessageHandler
{
public:
    // Early start-up lines come with it when the console has no log file to show them from.
    VyrLoggerMessageHandler(ConsoleWidget* console, bool earlyLines)
        : m_console(console)
    {
        attach(earlyLines);
    }
    ~VyrLoggerMessageHandler() override { detach(); }

    void handleMessage(const std::string& line, unsigned, const char*) override
    {
        QMetaObject::invokeMethod(m_console, "addLogText_internal", Qt::QueuedConnection, Q_ARG(std::string, line));
    }

private:
    ConsoleWidget* m_console;
};

ConsoleWidget::ConsoleWidget(const std::string& logFilePath, QWidget* parent)
    : QWidget(parent)
    , m_infoBox(new QCheckBox(tr("INFO")))
    , m_errorBox(new QCheckBox(tr("ERROR")))
    , m_debugBox(new QCheckBox(tr("DEBUG")))
    , m_warningBox(new QCheckBox(tr("WARNING")))
    , m_fatalBox(new QCheckBox(tr("FATAL")))
    , m_traceBox(new QCheckBox(tr("TRACE")))
    , m_customFilter(new QLineEdit)
    , m_copyAction(new QAction(tr("Copy line to clipboard"), this))
    , m_proxy(new SortFilterProxyModel(this))
    , m_model(new QStandardItemModel(0, 3, this))
    , m_view(new QTableView)
    , m_logFilePath(logFilePath)
    , m_opener(openWithDesktop)
{
    qRegisterMetaType<std::string>("std::string");
    connect(m_copyAction, &QAction::triggered, this, &ConsoleWidget::copyToClipboard);

    m_proxy->setDynamicSortFilter(true);
    m_view->setModel(m_proxy);
    m_view->setSortingEnabled(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &ConsoleWidget::viewContextMenu);
    m_view->setAlternatingRowColors(true);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    m_model->setHorizontalHeaderLabels({tr("Log Level"), tr("Time"), tr("Information")});
    m_proxy->setSourceModel(m_model);

    buildLayout();

    m_proxy->setFilterKeyColumns({LevelColumn, InformationColumn});
    filter();

    m_handler = std::make_unique<VyrLoggerMessageHandler>(this, !logFileExists());
    readLogFile();
}

ConsoleWidget::~ConsoleWidget()
{
    // Detach from the logging layer before anything else goes; lines already queued for this
    // console are dropped by Qt with the object.
    m_handler.reset();
}

void ConsoleWidget::buildLayout()
{
    auto* levelBox = new QGroupBox(tr("Log Filter:"));
    auto* levelGrid = new QGridLayout(levelBox);
    QCheckBox* const grid[3][2] = {{m_infoBox, m_errorBox}, {m_debugBox, m_warningBox}, {m_fatalBox, m_traceBox}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column) {
            QCheckBox* box = grid[row][column];
            box->setChecked(true);
            connect(box, &QCheckBox::toggled, this, &ConsoleWidget::filter);
            levelGrid->addWidget(box, row, column);
        }
    // 150 by 90, unless the labels need more: with wider fonts a fixed 150 cuts "WARNING" and
    // "DEBUG" short.
    levelBox->setFixedSize(levelBox->sizeHint().expandedTo(QSize(150, 90)));
    connect(this, &ConsoleWidget::bottomScroll, m_view, &QTableView::scrollToBottom);

    auto* customBox = new QGroupBox(tr("Custom Filter:"));
    customBox->setMaximumWidth(levelBox->width()); // 150, or as wide as the level group grew
    auto* customLayout = new QVBoxLayout(customBox);
    customLayout->addWidget(m_customFilter);
    m_customFilter->setPlaceholderText(tr("Type your regexp..."));
    connect(m_customFilter, &QLineEdit::returnPressed, this, &ConsoleWidget::filter);
    connect(m_customFilter, &QLineEdit::textChanged, this, &ConsoleWidget::filter);

    m_openButton = new QPushButton(tr("Open LogFile"));
    // Only a file that is there can be opened: no log file, no button to press in vain.
    m_openButton->setEnabled(logFileExists());
    connect(m_openButton, &QPushButton::clicked, this, &ConsoleWidget::openLogFile);

    auto* leftColumn = new QVBoxLayout;
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->addWidget(levelBox);
    leftColumn->addWidget(customBox, 0, Qt::AlignTop);
    leftColumn->addWidget(m_openButton);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->addLayout(leftColumn);
    outer->addWidget(m_view);
}

bool ConsoleWidget::logFileExists() const
{
    return !m_logFilePath.empty() && QFileInfo(QFile::decodeName(m_logFilePath.c_str())).isFile();
}

void ConsoleWidget::readLogFile()
{
    if (m_logFilePath.empty())
        return;
    std::ifstream file(m_logFilePath);
    if (!file)
        return;
    // Each line is queued like a live one, so it lands before the lines logged from now on.
    // Blank lines (texts that end in a line break of their own) carry nothing and are skipped;
    // the lines behind them are still shown.
    std::string line;
    while (std::getline(file, line))
        if (!line.empty())
            m_handler->handleMessage(line, Logger::LevelTrace, "");
}

void ConsoleWidget::setLogFileOpener(LogFileOpener opener)
{
    m_opener = opener ? std::move(opener) : LogFileOpener(openWithDesktop);
}

void ConsoleWidget::addLogText_internal(std::string line)
{
    const LineParts parts = splitLine(line);
    QList<QStandardItem*> row;
    row << new StandardItem(QString::fromStdString(parts.level), line)
        << new StandardItem(QString::fromStdString(parts.time), line)
        << new StandardItem(QString::fromStdString(parts.information), line);
    m_model->appendRow(row);
    emit bottomScroll();
}

void ConsoleWidget::filter()
{
    QString levels;
    const std::pair<QCheckBox*, const char*> names[] = {{m_errorBox, "ERROR|"},  {m_debugBox, "DEBUG|"},
                                                        {m_warningBox, "WARN|"}, {m_infoBox, "INFO|"},
                                                        {m_fatalBox, "FATAL|"},  {m_traceBox, "TRACE|"}};
    for (const auto& [box, name] : names)
        if (box->isChecked())
            levels += QLatin1String(name);
    if (levels.endsWith('|'))
        levels.chop(1);
    m_proxy->setColumnFilter(LevelColumn, levels);

    const QString custom = m_customFilter->text();
    if (m_proxy->setColumnFilter(InformationColumn, custom)) {
        m_reportedBadPattern.clear();
    } else if (custom != m_reportedBadPattern) {
        // Reported once per text: filter() runs again for Return and for every level toggle.
        m_reportedBadPattern = custom;
        VLOG_WARN << "Console filter: \"" << custom.toStdString() << "\" is not a valid regular expression ("
                  << QRegExp(custom).errorString().toStdString() << "); the previous filter stays.";
    }

    m_proxy->refresh();
    emit bottomScroll();
}

void ConsoleWidget::openLogFile()
{
    if (m_logFilePath.empty())
        return;
    if (!logFileExists()) {
        VLOG_ERROR << "The log file " << m_logFilePath << " does not exist.";
        return;
    }
    bool opened = false;
    try {
        opened = m_opener(m_logFilePath);
    } catch (const std::exception& error) {
        VLOG_ERROR << "Opening the log file " << m_logFilePath << " failed: " << error.what();
        return;
    } catch (...) {
        VLOG_ERROR << "Opening the log file " << m_logFilePath << " failed.";
        return;
    }
    if (!opened)
        VLOG_ERROR << "Could not open the log file " << m_logFilePath << ".";
}

void ConsoleWidget::copyToClipboard()
{
    if (!m_contextItem)
        return;
    QApplication::clipboard()->setText(QString::fromStdString(m_contextItem->getLine()));
    m_contextItem = nullptr;
}

void ConsoleWidget::viewContextMenu(const QPoint& point)
{
    const QModelIndex index = m_proxy->mapToSource(m_view->indexAt(point));
    m_contextItem = static_cast<StandardItem*>(m_model->itemFromIndex(index));
    QMenu menu(this);
    menu.addAction(m_copyAction);
    menu.exec(QCursor::pos());
}
