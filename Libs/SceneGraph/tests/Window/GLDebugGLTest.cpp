// The OpenGL debug mode the drawing tests run in: a debug context, each GL message
// naming the cores, stages and calls at work, the glGetError checks of a context without
// debug output, the test failing on an error it did not expect, and the release
// behaviour (no debug context, no checks) once the mode is off.
#include "GLTestScenes.h"
#include "GLTestSupport.h"
#include "OSGPartitionProbe.h"
#include "SceneGraphLogCapture.h"

#include "OSGGLDebug.h"
#include "OSGHeadlessWindow.h"

#include <gtest/gtest-spi.h>

#include <string>
#include <vector>

using namespace OSG;
using namespace OSGTest;

namespace
{

// A call the GL refuses (GL_INVALID_ENUM), as a faulty core or stage might make it.
void faultyCall(DrawEnv*)
{
    glEnable(0x1234);
}

// A scene of a stage-like probe "stage" that draws its subtree into a partition of its
// own, holding a probe "faulty" whose drop makes a call the GL refuses.
class GLDebugGLTest : public RenderFixture
{
  protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        PartitionProbe::enterHook = [](PartitionProbe* probe, RenderAction* action) {
            if(probe->getLabel() == "faulty")
            {
                action->getActivePartition()->dropFunctor(&faultyCall);
                return Action::Continue;
            }
            action->pushPartition(RenderPartition::CopyAll);
            action->recurseChildren(action->getActNode());
            action->popPartition();
            return Action::Skip;
        };
        NodeRecPtr stage = makeNode(probeCore("stage"), "stage", root);
        makeNode(probeCore("faulty"), "faulty", stage);
    }

    void TearDown() override
    {
        PartitionProbe::enterHook = PartitionProbe::Hook();
        RenderFixture::TearDown();
    }

    static NodeCoreRecPtr probeCore(const std::string& label)
    {
        PartitionProbeRecPtr core = PartitionProbe::create();
        core->setLabel(label);
        return core;
    }

    static constexpr const char* FaultyDrawOrigin =
        "draw of PartitionProbe 'faulty' < partition of PartitionProbe 'stage'";
};

TEST_F(GLDebugGLTest, TheContextIsADebugContextAndEachMessageNamesTheCoreStageAndCall)
{
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    EXPECT_NE(flags & GL_CONTEXT_FLAG_DEBUG_BIT, 0);
    EXPECT_FALSE(GLDebug::usesErrorChecks());

    ExpectGLErrors expected;
    render();
    ASSERT_EQ(expected.count(), 1u);
    const GLDebugMessage& message = expected.messages()[0];
    EXPECT_EQ(message.type, GLenum(GL_DEBUG_TYPE_ERROR));
    EXPECT_NE(message.text.find("GL_INVALID_ENUM in glEnable"), std::string::npos) << message.text;
    EXPECT_EQ(message.origin.rfind(FaultyDrawOrigin, 0), 0u) << message.origin;
}

TEST_F(GLDebugGLTest, AnErrorTheTestDoesNotExpectFailsItWithTheMessage)
{
    EXPECT_NONFATAL_FAILURE(render(), FaultyDrawOrigin);
    EXPECT_NONFATAL_FAILURE(glEnable(0x1234),
                            "GL_INVALID_ENUM in glEnable(0x1234) [outside the scene graph's drawing]");
}

TEST_F(GLDebugGLTest, ALibraryProbeOfTheContextIsNoFailure)
{
    // A constant the context does not know: the window asks, gets no value and says so.
    SceneGraphLogCapture log;
    EXPECT_EQ(window->getConstantValue(0x1234), 0.f);
    EXPECT_TRUE(log.warned("the context has no value 0x1234"));
}

// A context that offers no debug output (KHR_debug denied): glGetError after each state
// change and draw finds the error and names the same origin.
class GLErrorChecksTest : public GLDebugGLTest
{
  protected:
    void SetUp() override
    {
        Window::ignoreExtensions("GL_KHR_debug");
        GLDebugGLTest::SetUp();
    }
};

TEST_F(GLErrorChecksTest, ChecksAfterEachCallNameTheCoreStageAndCall)
{
    EXPECT_TRUE(GLDebug::usesErrorChecks());
    {
        ExpectGLErrors expected;
        render();
        ASSERT_EQ(expected.count(), 1u);
        EXPECT_EQ(expected.messages()[0].text, "GL_INVALID_ENUM");
        EXPECT_EQ(expected.messages()[0].origin.rfind(FaultyDrawOrigin, 0), 0u) << expected.messages()[0].origin;
    }
    // An error the test itself left behind is found as the next call starts and not
    // blamed on it.
    root->clearChildren();
    ExpectGLErrors expected;
    glEnable(0x1234);
    render();
    ASSERT_EQ(expected.count(), 1u);
    EXPECT_EQ(expected.messages()[0].origin.rfind("before frame start of HeadlessWindow", 0), 0u)
        << expected.messages()[0].origin;
}

// Switches the mode off for its lifetime and back on for the tests after it.
class ReleaseMode
{
  public:
    ReleaseMode() { GLDebug::disable(); }
    ~ReleaseMode() { GLDebug::enable(&ExpectGLErrors::onMessage); }
};

TEST(GLDebugRelease, WithoutTheModeAPlainContextReportsOnlyOncePerFrameEnd)
{
    ReleaseMode          release;
    HeadlessWindowRecPtr plain = HeadlessWindow::create();
    plain->resize(8, 8);
    plain->init();
    ASSERT_TRUE(plain->isValid());
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    EXPECT_EQ(flags & GL_CONTEXT_FLAG_DEBUG_BIT, 0);
    EXPECT_FALSE(GLDebug::usesErrorChecks());

    // Neither a message nor a check on the way: the frame's end finds the error.
    ExpectGLErrors       expected;
    SceneGraphLogCapture log;
    RenderActionRefPtr   action = RenderAction::create();
    glEnable(0x1234);
    {
        GLDebug::Scope scope("draw");
    }
    plain->render(action);
    EXPECT_EQ(expected.count(), 0u);
    EXPECT_EQ(log.count("OpenGL error 0x500 in a frame"), 1u);
    plain->deactivate();
}

} // namespace
