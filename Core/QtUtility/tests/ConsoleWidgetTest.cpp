/*
 * Drives a real ConsoleWidget and reads the result back from its table, both through the filtering
 * proxy and from the source model behind it. Lines come in from a log file, from live log
 * statements or through the slot called by name, and live ones show up only after the event loop
 * has run, so tests call pump() between logging and reading. Further tests cover the level and
 * text filters, the copy menu and the opening of the log file. The logger is shared by the whole
 * process, so rows are picked out by a marker text unique to the test.
 */
#include "ConsoleWidget.h"
#include "LogCapture.h"
#include "Logger.h"
#include "LoggerUtil.h"
#include "SlowMachine.h"
#include "TempDir.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using Row = std::vector<std::string>; // level, time, information

// Runs the pending events once on the calling thread, which is how queued lines reach the model.
void pump()
{
    QCoreApplication::processEvents();
}

QTableView* tableOf(ConsoleWidget& console)
{
    return console.findChild<QTableView*>();
}

// Bypasses the filters, so a test can tell a line that never arrived from one that is merely
// hidden. The cast is unchecked and relies on the table's model being a sort/filter proxy.
QAbstractItemModel* sourceOf(ConsoleWidget& console)
{
    return static_cast<QSortFilterProxyModel*>(tableOf(console)->model())->sourceModel();
}

// Keeps the model's row order, which the order checks below depend on. The marker is looked for in
// the information column only, and an empty marker keeps every row.
std::vector<Row> rowsOf(const QAbstractItemModel* model, const std::string& marker)
{
    std::vector<Row> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        Row row;
        for (int c = 0; c < 3; ++c)
            row.push_back(model->index(r, c).data().toString().toStdString());
        if (row[2].find(marker) != std::string::npos || marker.empty())
            rows.push_back(row);
    }
    return rows;
}

// The rows the table shows (after filtering) whose information holds the marker.
std::vector<Row> visibleRows(ConsoleWidget& console, const std::string& marker)
{
    return rowsOf(tableOf(console)->model(), marker);
}

// One column of the visible rows holding the marker.
std::vector<std::string> visibleColumn(ConsoleWidget& console, const std::string& marker, int column)
{
    std::vector<std::string> cells;
    for (const Row& row : visibleRows(console, marker))
        cells.push_back(row[column]);
    return cells;
}

// Finds a box by its exact label, or returns null. Labels differ from the level texts in the rows:
// the box "WARNING" governs rows that read "WARN".
QCheckBox* levelBox(ConsoleWidget& console, const QString& text)
{
    for (QCheckBox* box : console.findChildren<QCheckBox*>())
        if (box->text() == text)
            return box;
    return nullptr;
}

// A console fed from a log file holding the given lines.
struct FileConsole
{
    // The initialisers depend on the member order below: dir must exist before it can write the
    // file, and path must be set before the console is given it.
    explicit FileConsole(const std::string& content)
        : path(dir.write("run.log", content))
        , console(path)
    {
        pump();
    }
    // Declared first and so destroyed last, after the console that was given a path inside it.
    VyrTest::TempDir dir;
    std::string path;
    ConsoleWidget console;
};

TEST(ConsoleWidget, LinesArriveThroughTheEventLoop)
{
    ConsoleWidget console("");
    std::vector<QThread*> appendingThreads;
    // Connected without a context object, so the lambda runs directly in whichever thread inserts
    // the rows, and that is the thread it records.
    QObject::connect(sourceOf(console), &QAbstractItemModel::rowsInserted,
                     [&] { appendingThreads.push_back(QThread::currentThread()); });

    VLOG_WARN << "queued-marker one";
    EXPECT_TRUE(rowsOf(sourceOf(console), "queued-marker").empty()); // not inside the log statement
    pump();
    const std::vector<Row> rows = visibleRows(console, "queued-marker");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "WARN");
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(QString::fromStdString(rows[0][1])).hasMatch())
        << rows[0][1];
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with this source file's name.
    EXPECT_EQ(rows[0][2].rfind("ConsoleWidgetTest.cpp(", 0), 0u) << rows[0][2];
    // A live line keeps its line end in the information cell, whereas lines read from a file are
    // expected without one.
    EXPECT_NE(rows[0][2].find(") [] queued-marker one\n"), std::string::npos) << rows[0][2];
    for (QThread* thread : appendingThreads)
        EXPECT_EQ(thread, qApp->thread());
}

TEST(ConsoleWidget, LinesFromOtherThreadsArriveInOrder)
{
    ConsoleWidget console("");
    std::vector<QThread*> appendingThreads;
    QObject::connect(sourceOf(console), &QAbstractItemModel::rowsInserted,
                     [&] { appendingThreads.push_back(QThread::currentThread()); });

    const int count = 300;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The closing semicolon keeps the numbers apart: "thread-marker 1;" is not found inside
        // "thread-marker 10;".
        for (int i = 0; i < count; ++i)
            VLOG_INFO << "thread-marker " << i << ";";
        // Set after the last log statement, so the loop below keeps running the event loop for as
        // long as the worker logs.
        done = true;
    });
    while (!done) // the console appends while the worker logs
        pump();
    worker.join();
    // Lines logged after the loop's last pass may still be queued when it sees the flag, so one
    // more run is needed before counting.
    pump();

    const std::vector<std::string> information = visibleColumn(console, "thread-marker", 2);
    ASSERT_EQ(information.size(), std::size_t(count));
    for (int i = 0; i < count; ++i)
        EXPECT_NE(information[i].find("thread-marker " + std::to_string(i) + ";"), std::string::npos) << i;
    for (QThread* thread : appendingThreads)
        ASSERT_EQ(thread, qApp->thread());
}

// Code outside the console reaches its slots by name: the meta-methods keep their order, and a
// line handed over as a std::string in a queued call by name is appended by the event loop.
TEST(ConsoleWidget, TakesLinesThroughItsSlotByName)
{
    const QMetaObject& meta = ConsoleWidget::staticMetaObject;
    std::vector<std::string> methods;
    // Starting at methodOffset() leaves out the methods inherited from QWidget and QObject.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods.push_back(meta.method(i).methodSignature().toStdString());
    const std::vector<std::string> expected = {"bottomScroll()",          "filter()",
                                               "openLogFile()",           "copyToClipboard()",
                                               "viewContextMenu(QPoint)", "addLogText_internal(std::string)"};
    EXPECT_EQ(methods, expected);
    // Qt's meta-object lists signals ahead of slots, so the first own method has to be
    // bottomScroll(), the signal.
    EXPECT_EQ(meta.method(meta.methodOffset()).methodType(), QMetaMethod::Signal);

    ConsoleWidget console("");
    const std::string line = "WARN 10:11:12 File.cpp(3) [] by-name-marker\n";
    // The result is true only if a slot with this name and argument type was found and the call
    // could be queued, so a renamed slot or changed parameter fails here.
    ASSERT_TRUE(
        QMetaObject::invokeMethod(&console, "addLogText_internal", Qt::QueuedConnection, Q_ARG(std::string, line)));
    EXPECT_TRUE(rowsOf(sourceOf(console), "by-name-marker").empty());
    pump();
    EXPECT_EQ(rowsOf(sourceOf(console), "by-name-marker"),
              (std::vector<Row>{{"WARN", "10:11:12", "File.cpp(3) [] by-name-marker\n"}}));
}

// The first two blanks divide a line and later ones stay in the information: "WARN 10:11:12
// File.cpp(3) [] the rest" gives "WARN", "10:11:12" and the remainder. Parts a short line lacks
// become empty cells, as in "solitary".
TEST(ConsoleWidget, SplitsLinesIntoLevelTimeAndInformation)
{
    FileConsole file("WARN 10:11:12 File.cpp(3) [] the rest (unchanged)\n"
                     "ERROR 10:11:13\n"
                     "solitary\n");
    const std::vector<Row> rows = rowsOf(sourceOf(file.console), "");
    const std::vector<Row> expected = {
        {"WARN", "10:11:12", "File.cpp(3) [] the rest (unchanged)"}, {"ERROR", "10:11:13", ""}, {"solitary", "", ""}};
    EXPECT_EQ(rows, expected);
}

// The first three lines can reach the console only through the file, as they are logged before it
// exists. The fourth is logged while both the file and the console are there, so a total of four
// shows that it is not taken from both.
TEST(ConsoleWidget, ShowsTheLogFileThenLiveLinesEachOnce)
{
    VyrTest::TempDir dir;
    const std::string path = (dir.path() / "host.log").string();
    Logger::Util::File logFile(path);
    VLOG_INFO << "history-marker first";
    VLOG_ERROR << "history-marker second\n"; // its own line end leaves a blank line in the file
    VLOG_INFO << "history-marker third";

    ConsoleWidget console(path);
    VLOG_INFO << "history-marker live";
    pump();

    const std::vector<std::string> information = visibleColumn(console, "history-marker", 2);
    ASSERT_EQ(information.size(), 4u);
    const char* const order[] = {"first", "second", "third", "live"};
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(information[i].find(std::string("history-marker ") + order[i]), std::string::npos) << i;
}

TEST(ConsoleWidget, LevelFilter)
{
    ConsoleWidget console("");
    // Levels 0 to 5 give the rows TRACE, DEBUG, INFO, WARN, ERROR and FATAL in that order; 9 lies
    // outside the named levels.
    for (unsigned level : {0u, 1u, 2u, 3u, 4u, 5u, 9u})
        VLOG(level) << "level-marker";
    pump();

    struct Case
    {
        std::vector<QString> checked;
        std::vector<std::string> shown;
    };
    const std::vector<QString> all = {"INFO", "ERROR", "DEBUG", "WARNING", "FATAL", "TRACE"};
    const Case cases[] = {
        {all, {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL"}}, // "OTHER" has no box
        {{"WARNING"}, {"WARN"}},
        {{"ERROR", "FATAL"}, {"ERROR", "FATAL"}},
        {{"TRACE", "DEBUG"}, {"TRACE", "DEBUG"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // Every box is set in every case, so no case inherits a state from the one before it.
        for (const QString& name : all)
            levelBox(console, name)->setChecked(std::find(c.checked.begin(), c.checked.end(), name) != c.checked.end());
        // The expected texts follow the order of the rows, not the order in which the boxes are
        // listed.
        EXPECT_EQ(visibleColumn(console, "level-marker", 0), c.shown) << c.checked.size();
    }
}

// The third row has 10:11 in its information but 09:00:00 as its time, so the pattern "10:11"
// shows which column is searched. Times serve as row identifiers in the expected lists.
TEST(ConsoleWidget, CustomFilterMatchesTheInformationColumn)
{
    FileConsole file("INFO 10:11:12 A.cpp(1) [] regex-marker alpha\n"
                     "WARN 10:11:13 B.cpp(2) [] regex-marker Beta\n"
                     "ERROR 09:00:00 C.cpp(3) [] regex-marker gamma 10:11\n");
    QLineEdit* custom = file.console.findChild<QLineEdit*>();
    ASSERT_NE(custom, nullptr);

    struct Case
    {
        QString pattern;
        std::vector<std::string> shownTimes;
    };
    const Case cases[] = {
        {"alpha", {"10:11:12"}},
        {"BETA", {"10:11:13"}},                         // case-insensitive
        {"[ab]", {"10:11:12", "10:11:13", "09:00:00"}}, // found anywhere
        {"(alpha|gamma 10:11)$", {"10:11:12", "09:00:00"}},
        {"10:11", {"09:00:00"}}, // the time column is not searched
        {"B\\.cpp\\(2\\)", {"10:11:13"}},
        {"", {"10:11:12", "10:11:13", "09:00:00"}},
    };
    for (const Case& c : cases) {
        // Setting the text is enough to apply the filter; Return is not needed.
        custom->setText(c.pattern);
        EXPECT_EQ(visibleColumn(file.console, "regex-marker", 1), c.shownTimes) << c.pattern.toStdString();
    }

    // Both filters apply together.
    custom->setText("a");
    // The pattern "a" matches all three rows, since the marker itself contains that letter, so
    // only the level box can remove the INFO row.
    levelBox(file.console, "INFO")->setChecked(false);
    EXPECT_EQ(visibleColumn(file.console, "regex-marker", 0), (std::vector<std::string>{"WARN", "ERROR"}));
}

// While an invalid text stands in the field, the last valid expression, "alpha", goes on selecting
// the 10:11:12 row. The next valid text, "beta", replaces it as usual.
TEST(ConsoleWidget, InvalidExpressionIsLoggedAndThePreviousFilterStays)
{
    FileConsole file("INFO 10:11:12 A.cpp(1) [] bad-marker alpha\n"
                     "INFO 10:11:13 B.cpp(2) [] bad-marker beta\n");
    QLineEdit* custom = file.console.findChild<QLineEdit*>();
    custom->setText("alpha");
    ASSERT_EQ(visibleColumn(file.console, "bad-marker", 1), std::vector<std::string>{"10:11:12"});

    VyrTest::LogCapture capture;
    for (const char* invalid : {"(", "alpha[", "(?<"}) {
        custom->setText(invalid);
        EXPECT_EQ(visibleColumn(file.console, "bad-marker", 1), std::vector<std::string>{"10:11:12"}) << invalid;
        // The opening quote ties the count to the complete pattern, so each invalid text is
        // matched by its own message alone.
        EXPECT_EQ(capture.count(std::string("\"") + invalid + "\" is not a valid regular expression"), 1u) << invalid;
    }
    // Return and level toggles run the filter again; the same text is not reported twice, and the
    // level filter still works.
    emit custom->returnPressed();
    // Hiding the row shows that a level change still takes effect while the text in the field is
    // invalid.
    levelBox(file.console, "INFO")->setChecked(false);
    EXPECT_TRUE(visibleColumn(file.console, "bad-marker", 1).empty());
    levelBox(file.console, "INFO")->setChecked(true);
    // Three invalid texts gave three messages; Return and the two toggles added none.
    EXPECT_EQ(capture.count("is not a valid regular expression"), 3u);
    EXPECT_EQ(capture.find("is not a valid").rfind("WARN ", 0), 0u);

    custom->setText("beta");
    EXPECT_EQ(visibleColumn(file.console, "bad-marker", 1), std::vector<std::string>{"10:11:13"});
}

// Triggers the action with the given text in the next context menu that opens (when given), and
// closes the menu.
void answerNextMenu(const QString& actionText)
{
    // Has to be started before the menu is requested: the callers check the clipboard straight
    // after the request, so the menu must be answered from a timer while that call is still
    // running.
    auto* poll = new QTimer;
    // Shared because the lambda's own captures are constant; the count must survive from one tick
    // to the next.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, actionText] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(widget);
            if (!menu || !menu->isVisible())
                continue;
            for (QAction* action : menu->actions())
                if (action->text() == actionText)
                    action->trigger();
            menu->close();
            // The timer is still emitting its signal here, and deleting it at once would also
            // destroy the lambda being run.
            poll->deleteLater();
            return;
        }
        // Give up rather than hang, after as long as a busy machine may take to show the menu.
        if (++*tries > VyrTest::WindowWaitMilliseconds / 10)
            poll->deleteLater();
    });
    // One tick every 10 ms, which is why the limit above is the wait time divided by 10.
    poll->start(10);
}

TEST(ConsoleWidget, CopiesTheCompleteLineUnderTheContextMenu)
{
    const std::string line = "WARN 10:11:12 File.cpp(3) [] copy-marker whole line";
    // The wanted line is the second row, so copying the first row by mistake would be noticed.
    FileConsole file("INFO 10:11:11 File.cpp(2) [] copy-marker other\n" + line + "\n");
    // The window is shown and laid out so that the cells have real positions, with empty space
    // left below the two rows for the later click.
    file.console.resize(900, 400);
    file.console.show();
    pump();
    QTableView* table = tableOf(file.console);
    QClipboard* clipboard = QApplication::clipboard();

    // Copy without a context menu does nothing.
    clipboard->setText("sentinel");
    // Called before any menu was requested, so no item is remembered yet.
    file.console.copyToClipboard();
    EXPECT_EQ(clipboard->text().toStdString(), "sentinel");

    // Right click on the information cell of the second row.
    const QPoint onRow = table->visualRect(table->model()->index(1, 2)).center();
    answerNextMenu("Copy line to clipboard");
    // Emitting the signal stands in for the right click. The level and time are expected on the
    // clipboard too, although the position lies on the information cell.
    emit table->customContextMenuRequested(onRow);
    EXPECT_EQ(clipboard->text().toStdString(), line);

    // Right click below the rows copies nothing.
    clipboard->setText("sentinel");
    answerNextMenu("Copy line to clipboard");
    // Three pixels above the viewport's lower edge, well below the last of the two rows.
    emit table->customContextMenuRequested(QPoint(5, table->viewport()->height() - 3));
    EXPECT_EQ(clipboard->text().toStdString(), "sentinel");

    // The remembered item is used once.
    answerNextMenu("");
    emit table->customContextMenuRequested(onRow);
    // The menu was closed without choosing an action, so the item is still remembered. This call
    // uses it up, and the next one must leave the clipboard alone.
    file.console.copyToClipboard();
    EXPECT_EQ(clipboard->text().toStdString(), line);
    clipboard->setText("sentinel");
    file.console.copyToClipboard();
    EXPECT_EQ(clipboard->text().toStdString(), "sentinel");
}

QPushButton* openButton(ConsoleWidget& console)
{
    QPushButton* button = console.findChild<QPushButton*>();
    EXPECT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Open LogFile");
    return button;
}

// The path contains a blank and shell characters and must arrive at the opener unchanged. The
// opener's result decides what is logged: nothing on true, an error naming the path on false, and
// the exception's text when it throws.
TEST(ConsoleWidget, OpenLogFileHandsThePathToTheOpener)
{
    VyrTest::TempDir dir;
    const std::string path = dir.write("with blank; $(and) shell chars.log", "INFO 10:11:12 A.cpp(1) [] x\n");
    ConsoleWidget console(path);
    std::vector<std::string> opened;
    bool answer = true;
    // Captures answer by reference, so changing the variable later turns the same opener into a
    // failing one.
    console.setLogFileOpener([&](const std::string& file) {
        opened.push_back(file);
        return answer;
    });
    QPushButton* button = openButton(console);
    EXPECT_TRUE(button->isEnabled());

    VyrTest::LogCapture capture;
    button->click();
    EXPECT_EQ(opened, std::vector<std::string>{path});
    EXPECT_FALSE(capture.contains("log file"));

    answer = false;
    button->click();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(capture.find("Could not open the log file " + path).rfind("ERROR ", 0), 0u);

    // The exception must be caught inside the console, as it would otherwise travel out through
    // Qt's signal delivery.
    console.setLogFileOpener([](const std::string&) -> bool { throw std::runtime_error("no editor"); });
    button->click();
    EXPECT_TRUE(capture.contains("no editor"));
}

TEST(ConsoleWidget, WithoutLogFile)
{
    VyrTest::TempDir dir;
    struct Case
    {
        std::string path;
        bool buttonEnabled;
    };
    const std::string missing = (dir.path() / "missing.log").string();
    // An existing but empty file counts as a log file: the button is enabled although there are no
    // rows.
    const Case cases[] = {{"", false}, {missing, false}, {dir.write("there.log", ""), true}};
    for (const Case& c : cases) {
        ConsoleWidget console(c.path);
        int calls = 0;
        // Counts the call and reports success, as the count is above zero after the increment.
        console.setLogFileOpener([&](const std::string&) { return ++calls > 0; });
        pump();
        EXPECT_EQ(sourceOf(console)->rowCount(), 0) << c.path;
        EXPECT_EQ(openButton(console)->isEnabled(), c.buttonEnabled) << c.path;
        // Calls the slot directly, past the disabled button, so the slot has to check the file for
        // itself.
        console.openLogFile();
        EXPECT_EQ(calls, c.buttonEnabled ? 1 : 0) << c.path;
    }
}

// The file exists when the console is built and is gone when it is opened, so the check made at
// construction is not enough and openLogFile() must look again.
TEST(ConsoleWidget, ALogFileRemovedAfterwardsIsNotHandedToTheOpener)
{
    VyrTest::TempDir dir;
    const std::string path = dir.write("gone.log", "");
    ConsoleWidget console(path);
    int calls = 0;
    console.setLogFileOpener([&](const std::string&) { return ++calls > 0; });
    std::filesystem::remove(path);
    VyrTest::LogCapture capture;
    console.openLogFile();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(capture.contains("The log file " + path + " does not exist."));
}

// Start-up lines kept before the console exists: shown by a console without a log file, and
// by one with a log file only through that file (once).
TEST(ConsoleWidget, ShowsTheKeptStartUpLinesOnce)
{
    VyrTest::TempDir dir;
    // Must come before the first line that is to be kept.
    Logger::Util::keepEarlyLines();
    VLOG_WARN << "early start-up line";
    const std::string path = (dir.path() / "run.log").string();
    {
        // Opened after the early line was logged, yet withFile has to show that line from this
        // file. Its count of 1 also rules out a second copy taken from the kept lines.
        Logger::Util::File file(path);
        ConsoleWidget withFile(path);
        ConsoleWidget withoutFile("");
        pump();
        EXPECT_EQ(rowsOf(sourceOf(withFile), "early start-up line").size(), 1u);
        EXPECT_EQ(rowsOf(sourceOf(withoutFile), "early start-up line").size(), 1u);
    }
    // Ends the keeping for the whole process, so consoles built afterwards, here and in other
    // tests, do not start with these lines.
    Logger::Util::releaseEarlyLines();
    ConsoleWidget later("");
    pump();
    EXPECT_TRUE(rowsOf(sourceOf(later), "early start-up line").empty());
}

TEST(ConsoleWidget, LevelBoxesShowTheirWholeLabels)
{
    // The level group is at least 150 by 90 but must never cut a label such as "WARNING" short.
    ConsoleWidget console("");
    console.resize(800, 200);
    console.show();
    pump();
    QWidget* group = levelBox(console, "INFO")->parentWidget();
    EXPECT_GE(group->width(), 150);
    EXPECT_GE(group->height(), 90);
    for (const char* text : {"INFO", "ERROR", "DEBUG", "WARNING", "FATAL", "TRACE"}) {
        QCheckBox* box = levelBox(console, text);
        ASSERT_NE(box, nullptr) << text;
        // The size hint is the width a box needs for its full label, so a narrower box would cut
        // it.
        EXPECT_GE(box->width(), box->sizeHint().width()) << text;
        // A box's geometry is given in its parent's coordinates, the same as the group's rect(),
        // so the two can be compared directly.
        EXPECT_TRUE(group->rect().contains(box->geometry())) << text;
    }
    // The custom filter below is no wider than the level group.
    EXPECT_LE(console.findChild<QLineEdit*>()->parentWidget()->width(), group->width());
}

// One line is still queued when the console goes and another is logged afterwards. Neither may
// reach the destroyed object; the test passes by getting to its end without a crash.
TEST(ConsoleWidget, QueuedLinesOfADestroyedConsoleAreDropped)
{
    auto console = std::make_unique<ConsoleWidget>("");
    VLOG_INFO << "dropped-marker queued";
    console.reset();
    VLOG_INFO << "dropped-marker after"; // no longer attached
    pump();
    SUCCEED();
}

} // namespace
