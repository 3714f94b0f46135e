// The statistics foreground draws its text into the top-left corner of the viewport in
// its colour and leaves the OpenGL state as it found it.
#include "GLTestSupport.h"

#include "OSGDrawEnv.h"
#include "OSGSimpleStatisticsForeground.h"

using namespace OSG;
using namespace OSGTest;

namespace
{

class StatisticsForegroundGLTest : public HeadlessWindowTest
{
  protected:
    // Counts the pixels of each quarter whose red channel is lit.
    void countInk(int& topLeft, int& elsewhere)
    {
        topLeft = elsewhere = 0;
        for(int y = 0; y < Size; ++y)
            for(int x = 0; x < Size; ++x)
            {
                const RGBA px = readPixel(x, y);
                if(px[0] < 128)
                    continue;
                if(x < Size / 2 && y >= Size / 2)
                    ++topLeft;
                else
                    ++elsewhere;
            }
    }
};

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
    countInk(topLeft, elsewhere);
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
    countInk(topLeft, elsewhere);
    EXPECT_EQ(topLeft + elsewhere, 0);
}

} // namespace
