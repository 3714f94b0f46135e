// Files dropped onto the render view: the drop reaches the window as the render view passes it on,
// a type-2 event record through the kernel's event system.

#include "BlankframeTestWindow.h"

#include "EventSystem.h"
#include "KernelAPI.h"

#include <QMimeData>
#include <QUndoStack>
#include <QUrl>

namespace {

using VyrTest::callsOf;
using VyrTest::DropNoticeHandler;

// Mime data that names its formats and records which of them anybody read.
class RecordingMimeData : public QMimeData
{
public:
    QStringList formats() const override { return {"text/plain", "application/x-vyr-test"}; }
    bool hasFormat(const QString& format) const override { return formats().contains(format); }
    mutable QStringList read;

protected:
    QVariant retrieveData(const QString& format, QVariant::Type type) const override
    {
        read << format;
        return format == "text/plain" ? QVariant("just text") : QMimeData::retrieveData(format, type);
    }
};

class DropTest : public BlankframeTest
{
protected:
    void SetUp() override { window = makeWindow(); }

    void drop(QMimeData* data)
    {
        VyrTest::dropOnto(window->getKernel(), window->getViewer()->getRenderView(), data, lastDrop);
    }
    void dropFiles(const std::vector<QUrl>& urls)
    {
        VyrTest::dropFilesOnto(window->getKernel(), window->getViewer()->getRenderView(), urls, lastDrop);
    }
    std::vector<std::string> scene() { return loaded(window->getModel().get()); }
    std::vector<std::string> reads() { return callsOf(instance(*window, "TestSceneReader_Default")); }

    std::unique_ptr<Blankframe> window;
    const QEvent* lastDrop = nullptr;
};

TEST_F(DropTest, TheFirstFileReplacesTheSceneAndTheOthersAreAddedWithoutAsking)
{
    window->loadFile(sceneFile("before"), false);
    QUndoStack* undo = window->getModel()->getUndoStack();
    undo->clear();

    dropFiles({fileUrl("a"), fileUrl("b")});
    EXPECT_EQ(scene(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(dialogs->execCount, 0);
    ASSERT_EQ(undo->count(), 2);
    EXPECT_EQ(undo->text(0), "Load Scene");
    EXPECT_EQ(undo->text(1), "Load Scene");
    EXPECT_FALSE(log.contains("drop at"));

    // Undoing the second step takes "b" away, undoing the first brings the earlier scene back.
    undo->undo();
    EXPECT_EQ(scene(), std::vector<std::string>{"a"});
    undo->undo();
    EXPECT_EQ(scene(), std::vector<std::string>{"before"});
}

TEST_F(DropTest, PathsAreTakenWholeAndOnlyLocalFilesRead)
{
    const std::string spaced = sceneFile("my scene");
    dropFiles({QUrl("http://example.org/remote.tscn"), QUrl::fromLocalFile(QString::fromStdString(spaced))});
    // The percent-encoded URL gives back the absolute path as it stands, leading slash and all.
    EXPECT_EQ(reads(), std::vector<std::string>{"read " + spaced});
    EXPECT_EQ(scene(), std::vector<std::string>{"my scene"});
    EXPECT_TRUE(window->isSceneLoaded());
    EXPECT_TRUE(log.contains("Dropped http://example.org/remote.tscn is not a local file; it is ignored."));
}

TEST_F(DropTest, AnEmptyFilePathRefusesTheWholeDrop)
{
    dropFiles({fileUrl("first"), QUrl("file:"), fileUrl("third")});
    EXPECT_TRUE(log.contains("Dropped file path is empty!"));
    EXPECT_TRUE(reads().empty());
    EXPECT_TRUE(scene().empty());
    EXPECT_FALSE(window->isSceneLoaded());
}

TEST_F(DropTest, DataWithoutUrlsIsReportedAndPassedOnWithoutReadingIt)
{
    DropNoticeHandler notices(window->getKernel()->getEventSystem());
    RecordingMimeData data;
    drop(&data);
    EXPECT_TRUE(log.contains("Dropped object does not contain file path!"));
    EXPECT_TRUE(log.contains("Format 0: text/plain"));
    EXPECT_TRUE(log.contains("Format 1: application/x-vyr-test"));
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen.front(), lastDrop);
    EXPECT_TRUE(reads().empty());
    // Only the URL list was looked for; no format's data was read.
    for (const QString& format : data.read)
        EXPECT_EQ(format, "text/uri-list");
}

} // namespace
