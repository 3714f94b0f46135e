// The statistics foreground draws its text into the top-left corner of the viewport in
// its colour and leaves the OpenGL state as it found it; over a viewport it shows what
// the render action collected.
#include "GLTestScenes.h"
#include "GLTestSupport.h"

#include "OSGDrawable.h"
#include "OSGDrawEnv.h"
#include "OSGRenderAction.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleStatisticsForeground.h"
#include "SceneGraphLogCapture.h"

using namespace OSG;
using namespace OSGTest;

namespace
{

// Counts the pixels whose red channel is lit in the top-left quarter and elsewhere.
void countInk(int size, int& topLeft, int& elsewhere)
{
    topLeft = elsewhere = 0;
    for(int y = 0; y < size; ++y)
        for(int x = 0; x < size; ++x)
        {
            const RGBA px = readPixel(x, y);
            if(px[0] < 128)
                continue;
            if(x < size / 2 && y >= size / 2)
                ++topLeft;
            else
                ++elsewhere;
        }
}

typedef HeadlessWindowTest StatisticsForegroundGLTest;

TEST_F(StatisticsForegroundGLTest, TextAppearsTopLeftAndTheStateIsKept)
{
    SimpleStatisticsForegroundRecPtr fg = SimpleStatisticsForeground::create();
    fg->addText("XX");
    fg->setSize(14.f);
    fg->setColor(Color4f(1.f, 0.f, 0.f, 1.f));

    DrawEnv env;
    env.setWindow(window);
    env.setViewportDimension(0, 0, Size - 1, Size - 1, true);

    glViewport(0, 0, Size, Size);
    glClearColor(0.f, 0.f, 0.5f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);

    fg->draw(&env);
    glFinish();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    int topLeft = 0, elsewhere = 0;
    countInk(Size, topLeft, elsewhere);
    EXPECT_GT(topLeft, 20) << "the text is drawn";
    EXPECT_EQ(elsewhere, 0) << "only in the top-left corner";
    // Ink is red over the blue background; the background stays where there is no text.
    EXPECT_TRUE(pixelIs(Size - 2, 1, 0, 0, 128));

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);

    // Switched off, it draws nothing.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    fg->setActive(false);
    fg->draw(&env);
    countInk(Size, topLeft, elsewhere);
    EXPECT_EQ(topLeft + elsewhere, 0);
}

typedef RenderFixture StatisticsViewportGLTest;

TEST_F(StatisticsViewportGLTest, TheViewportShowsWhatTheActionCollected)
{
    // A blue quad in the lower half, away from the text corner.
    root->addChild(makeUnlitQuad(Color3f(0.f, 0.f, 1.f), -1.f, -1.5f, 1.f, -0.5f));

    SimpleStatisticsForegroundRecPtr fg = SimpleStatisticsForeground::create();
    fg->setSize(12.f);
    fg->setColor(Color4f(1.f, 0.f, 0.f, 1.f));
    fg->addElement(Drawable::statNTriangles, "%d");
    viewport->addForeground(fg);
    action->setStatCollector(fg->getCollector());
    render();
    action->setStatCollector(nullptr);

    EXPECT_EQ(fg->getText(), "2");
    int topLeft = 0, elsewhere = 0;
    countInk(Size, topLeft, elsewhere);
    EXPECT_GT(topLeft, 5);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_FALSE(pixelIs(32, 20, 51, 51, 51)) << "the scene is drawn under the text";
}

// The largest text the fields allow (64 lines of 160 characters at 64 pixels) over a small
// viewport: the text image is no larger than what the viewport shows, made again only when
// the text changes, and its pixels are charged to the frame budget before it is made.
TEST_F(StatisticsViewportGLTest, TheTextImageIsNoLargerThanTheViewportAndMadeOncePerText)
{
    SimpleStatisticsForegroundRecPtr fg = SimpleStatisticsForeground::create();
    fg->setSize(64.f);
    for(UInt32 i = 0; i < SimpleStatisticsForeground::MaxLines; ++i)
        fg->addText(std::string(SimpleStatisticsForeground::MaxLineLength, 'W').c_str());
    viewport->addForeground(fg);
    render();
    Image* image = fg->getTextImage();
    ASSERT_NE(image, nullptr);
    EXPECT_LE(image->getWidth(), Size);
    EXPECT_LE(image->getHeight(), Size);
    EXPECT_EQ(action->getFrameBudget().getSpent(FrameBudget::TextPixels),
              UInt64(image->getWidth()) * UInt64(image->getHeight()));
    render();
    EXPECT_EQ(fg->getTextImage(), image) << "the same text: the same image";
    (*fg->editMFFormats())[0] = "changed";
    render();
    EXPECT_NE(fg->getTextImage(), image);

    // Past the budget the foreground is skipped, told once.
    action->getFrameBudget().setLimit(FrameBudget::TextPixels, 100);
    OSGTest::SceneGraphLogCapture log;
    render();
    render();
    EXPECT_EQ(log.count("budget of 100 pixels of foreground text"), 1u) << ::testing::PrintToString(log.pieces());
    int topLeft = 0, elsewhere = 0;
    countInk(Size, topLeft, elsewhere);
    EXPECT_EQ(topLeft + elsewhere, 0) << "nothing drawn";
}

// A frame drawn in two traversals: with resets off the collector sums both, and with the
// foregrounds off in the first the text is drawn once, by the last, with the sums.
TEST_F(StatisticsViewportGLTest, AFrameOfSeveralTraversalsShowsItsSumsOnce)
{
    root->addChild(makeUnlitQuad(Color3f(0.f, 0.f, 1.f), -1.f, -1.5f, 1.f, -0.5f));
    SimpleStatisticsForegroundRecPtr fg = SimpleStatisticsForeground::create();
    fg->setSize(12.f);
    fg->addElement(Drawable::statNTriangles, "%d");
    fg->addElement(RenderAction::statDrawTime, "%r.3f");
    viewport->addForeground(fg);
    action->setStatCollector(fg->getCollector());
    action->setResetStatistics(false);
    fg->getCollector()->reset();

    action->setDrawForegrounds(false);
    render();
    EXPECT_EQ(fg->getDrawnText(), "") << "not drawn by the first traversal";
    const Real64 firstDrawTime = fg->getCollector()->getElem(RenderAction::statDrawTime)->getTime();
    EXPECT_GT(firstDrawTime, 0.0);
    action->setDrawForegrounds(true);
    render();
    const std::string drawn = fg->getDrawnText();
    EXPECT_EQ(drawn.substr(0, drawn.find('\n')), "4") << "both traversals' triangles";
    EXPECT_NE(drawn.substr(drawn.find('\n') + 1), "0.000") << "the draw time of the frame so far";
    EXPECT_GT(fg->getCollector()->getElem(RenderAction::statDrawTime)->getTime(), firstDrawTime);

    // Resetting per traversal, as by default, shows the last traversal alone.
    action->setResetStatistics(true);
    render();
    EXPECT_EQ(fg->getDrawnText().substr(0, 2), "2\n");
    action->setStatCollector(nullptr);
}

} // namespace
