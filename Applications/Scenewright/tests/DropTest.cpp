// Files dropped onto the render view: the drop reaches the window as the render view passes it on,
// a type-2 event record through the kernel's event system.

#include "ScenewrightTestWindow.h"

#include "AddFilesToSceneDialog.h"
#include "EventSystem.h"
#include "KernelAPI.h"

#include <QMimeData>
#include <QRadioButton>
#include <QUrl>

namespace {

using VyrTest::callsOf;
using VyrTest::DropNoticeHandler;

// Each test starts with a new window that has no scene loaded. scene() tells what the default
// model holds and reads() which files its reader was asked for, so a test can check both the
// outcome and that no file was touched.
class DropTest : public ScenewrightTest
{
protected:
    void SetUp() override { window = makeWindow(); }

    // Drops the data at (5, 7) onto the render view.
    void drop(QMimeData* data)
    {
        VyrTest::dropOnto(window->getKernel(), window->getDefaultViewer()->getRenderView(), data, lastDrop);
    }
    void dropFiles(const std::vector<QUrl>& urls)
    {
        VyrTest::dropFilesOnto(window->getKernel(), window->getDefaultViewer()->getRenderView(), urls, lastDrop);
    }
    std::vector<std::string> scene() { return loaded(window->getDefaultModel().get()); }
    std::vector<std::string> reads() { return callsOf(instance(*window, "TestSceneReader_Default")); }

    std::unique_ptr<Scenewright> window;
    // Set by the drop helpers and only compared with the pointer a handler saw, never read
    // through.
    const QEvent* lastDrop = nullptr;
};

// With no scene loaded there is nothing to replace, so no question is asked, and the files go in
// in the order of the drop.
TEST_F(DropTest, FirstDropAddsEveryFileWithoutAsking)
{
    dropFiles({fileUrl("a"), fileUrl("b")});
    EXPECT_EQ(scene(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(dialogs->execCount, 0);
    EXPECT_TRUE(window->isSceneLoaded());

    // The drop notice is ordinary information.
    const std::string notice = log.find("drop at: 5, 7");
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // line begins with its level.
    EXPECT_EQ(notice.rfind("INFO ", 0), 0u) << notice;
    EXPECT_FALSE(log.contains("FATAL"));
}

// Every case starts with scene "a" and drops "c" and "d". Replacing applies to the first file
// alone: "c" resets the scene and "d" joins it, giving {c, d} rather than {d}.
TEST_F(DropTest, LaterDropsAskHowToAddTheFiles)
{
    struct Case
    {
        const char* name;
        std::function<int(QDialog&)> answer;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"default choice: the first file replaces the scene",
         [](QDialog&) { return int(QDialog::Accepted); },
         {"c", "d"}},
        {"add files to scene",
         [](QDialog& dialog) {
             // The cast holds only as long as the question a drop raises is an
             // AddFilesToSceneDialog.
             static_cast<AddFilesToSceneDialog&>(dialog).addToSceneRadioButton->setChecked(true);
             return int(QDialog::Accepted);
         },
         {"a", "c", "d"}},
        {"cancelled: nothing is loaded", [](QDialog&) { return int(QDialog::Rejected); }, {"a"}},
    };
    for (const Case& c : cases) {
        // The new window is complete before the assignment destroys the old one, so two exist for
        // a moment.
        window = makeWindow();
        window->loadFile(sceneFile("a"), false);
        // Counted after "a" was loaded, so that its own read does not look like one caused by the
        // drop.
        const std::size_t readsBefore = reads().size();
        dialogs->execCount = 0;
        dialogs->onExec = c.answer;
        dropFiles({fileUrl("c"), fileUrl("d")});
        EXPECT_EQ(dialogs->execCount, 1) << c.name;
        EXPECT_EQ(scene(), c.expected) << c.name;
        // Only the cancelled case expects a single name, so this picks it out: the files must not
        // even have been read.
        if (c.expected.size() == 1) {
            EXPECT_EQ(reads().size(), readsBefore) << c.name;
        }
    }
}

TEST_F(DropTest, OnlyLocalFilesAreTakenAndTheirPathsKeptWhole)
{
    // The space makes the URL differ from the path, and the remote address in front shows that a
    // foreign URL is skipped without stopping the files after it.
    const std::string spaced = sceneFile("my scene");
    dropFiles({QUrl("http://example.org/remote.tscn"), QUrl::fromLocalFile(QString::fromStdString(spaced))});
    // The percent-encoded URL gives back the absolute path as it stands.
    EXPECT_EQ(reads(), std::vector<std::string>{"read " + spaced});
    EXPECT_EQ(scene(), std::vector<std::string>{"my scene"});
    EXPECT_TRUE(log.contains("Dropped http://example.org/remote.tscn is not a local file; it is ignored."));

    // Nothing but web addresses: nothing is read and nothing asked.
    window->loadFile(sceneFile("base"), true);
    dialogs->execCount = 0;
    dropFiles({QUrl("https://example.org/a.tscn"), QUrl("ftp://example.org/b.tscn")});
    EXPECT_EQ(dialogs->execCount, 0);
    EXPECT_EQ(scene(), std::vector<std::string>{"base"});
}

// "file:" counts as local but has no path. Placed second, it shows that the paths are checked
// before any loading starts, since "first" is not read either. A web address, in contrast, is only
// left out.
TEST_F(DropTest, AnEmptyFilePathRefusesTheWholeDrop)
{
    dropFiles({fileUrl("first"), QUrl("file:"), fileUrl("third")});
    EXPECT_TRUE(log.contains("Dropped file path is empty!"));
    EXPECT_TRUE(reads().empty());
    EXPECT_TRUE(scene().empty());
    EXPECT_FALSE(window->isSceneLoaded());
}

TEST_F(DropTest, DataWithoutUrlsIsReportedAndPassedOn)
{
    // Listens on the same event system as the window, to see whether the event travels on after
    // the window has turned it down.
    DropNoticeHandler notices(window->getKernel()->getEventSystem());
    QMimeData data;
    data.setText("just text");
    drop(&data);
    EXPECT_TRUE(log.contains("Dropped object does not contain file path!"));
    EXPECT_TRUE(log.contains("Format 0: text/plain"));
    ASSERT_EQ(notices.seen.size(), 1u);
    // The same event object must arrive, not a copy of it.
    EXPECT_EQ(notices.seen.front(), lastDrop);
    EXPECT_TRUE(reads().empty());
}

} // namespace
