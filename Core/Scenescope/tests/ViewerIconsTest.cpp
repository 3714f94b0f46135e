// The viewer's icon bundle: every one of its 28 SVG icons loads (the Qt SVG plug-ins are there),
// draws something at 16 and 24 pixels, and no two icons look alike, so the tool bar shows
// pictograms rather than its texts.

#include "ViewerTestSupport.h"

#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QToolBar>

#include <gtest/gtest.h>

static void registerViewerIcons()
{
    Q_INIT_RESOURCE(ScenescopeBaseMedia);
}

namespace {

const char* const iconNames[] = {"AddToBasket.svg",
                                 "Debugging.svg",
                                 "Delete.svg",
                                 "DisableSegmentation.svg",
                                 "EnableSegmentation.svg",
                                 "FileLoad.svg",
                                 "FileSave.svg",
                                 "GeoNode.svg",
                                 "GroupNode.svg",
                                 "Hide.svg",
                                 "HideStatistic.svg",
                                 "HideTreeview.svg",
                                 "HideWireframe.svg",
                                 "Ingest.svg",
                                 "Minus.svg",
                                 "Node.svg",
                                 "Plus.svg",
                                 "ResetView.svg",
                                 "Retrieve.svg",
                                 "Screenshot.svg",
                                 "Show.svg",
                                 "ShowAll.svg",
                                 "ShowStatistic.svg",
                                 "ShowTreeview.svg",
                                 "ShowWireframe.svg",
                                 "TransformNode.svg",
                                 "UnknownNode.svg",
                                 "Wireframe.svg"};

QString iconPath(const char* name)
{
    return QStringLiteral(":/ScenescopeBaseMedia/") + name;
}

// The share of pixels that are not fully transparent.
double coverage(const QImage& image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return double(covered) / double(image.width() * image.height());
}

// The outlines of an icon: the pixels whose brightness (over white) differs from the right or
// lower neighbour by more than a sixth of the range. Two icons that differ only by colour (letter
// badges of one letter in different hues) have the same outlines.
std::vector<bool> outlines(const QImage& image)
{
    const auto brightness = [&image](int x, int y) {
        const QRgb p = image.pixel(x, y);
        const double alpha = qAlpha(p) / 255.0;
        return alpha * (0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p)) + (1.0 - alpha) * 255.0;
    };
    std::vector<bool> edges(std::size_t(image.width() * image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double here = brightness(x, y);
            edges[std::size_t(y * image.width() + x)] =
                (x + 1 < image.width() && std::abs(brightness(x + 1, y) - here) > 40.0)
                || (y + 1 < image.height() && std::abs(brightness(x, y + 1) - here) > 40.0);
        }
    return edges;
}

// The share of pixels that are outline in one icon and not in the other.
double outlineDifference(const std::vector<bool>& a, const std::vector<bool>& b)
{
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i] ? 1 : 0;
    return double(differing) / double(a.size());
}

TEST(ViewerIcons, EveryIconLoadsAndDrawsAPictogramAtToolBarSizes)
{
    registerViewerIcons();
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("svg"))
        << "no SVG image plug-in: scripts/deps.sh installs it (libqt5svg5)";
    for (int size : {16, 24}) {
        SCOPED_TRACE(size);
        std::vector<std::vector<bool>> shapes;
        for (const char* name : iconNames) {
            SCOPED_TRACE(name);
            QImageReader reader(iconPath(name));
            reader.setScaledSize(QSize(size, size));
            const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
            // A pictogram: neither empty nor a filled square.
            EXPECT_GT(coverage(image), 0.15);
            EXPECT_LT(coverage(image), 0.95);
            const QPixmap pixmap = QIcon(iconPath(name)).pixmap(size, size);
            ASSERT_FALSE(pixmap.isNull());
            EXPECT_EQ(pixmap.size(), QSize(size, size));
            shapes.push_back(outlines(image));
        }
        // Plus and minus, the closest pair, differ in about 4% of their pixels.
        for (std::size_t i = 0; i < shapes.size(); ++i)
            for (std::size_t j = i + 1; j < shapes.size(); ++j)
                EXPECT_GT(outlineDifference(shapes[i], shapes[j]), 0.02)
                    << iconNames[i] << " has the shape of " << iconNames[j];
    }
}

TEST(ViewerIcons, TheToolBarShowsIconsNotTexts)
{
    ViewerTest::Environment env;
    OSGViewerWindow window(&env.kernel, nullptr, "Viewer_Default", false, 0, ClusterSettings());
    QToolBar* toolBar = window.getToolBar();
    ASSERT_NE(toolBar, nullptr);
    EXPECT_NE(toolBar->toolButtonStyle(), Qt::ToolButtonTextOnly);
    ASSERT_EQ(toolBar->actions().size(), 7);
    for (QAction* action : toolBar->actions())
        EXPECT_FALSE(action->icon().pixmap(24, 24).isNull()) << action->text().toStdString();
}

} // namespace
