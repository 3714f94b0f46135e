// The window's registry answered by a real context: extensions, the test hook that
// denies them, functions, constants, lazily made GL objects; and the headless window.
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"

#include "OSGDrawEnv.h"
#include "OSGGroup.h"
#include "OSGPassiveWindow.h"
#include "OSGRenderAction.h"
#include "OSGSolidBackground.h"
#include "OSGStereoBufferViewport.h"
#include "OSGWindow.h"

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace OSG;
using namespace OSGTest;

namespace
{

// Exercises the window registry, GL object lifetimes, ports and off-screen drawing, mostly against
// a live context. Extensions, functions and GL objects are registered through static calls that
// return ids, and a particular window then answers for those ids. GL objects follow a fixed path:
// validation runs the creation callback when work is due, a destroy or release only marks the
// object, and the window's next frameInit runs the deletion callback. Denied extensions are static
// state shared by all windows, so this fixture clears them after each test, even one that ended at
// a failed assertion.
class WindowRegistryGLTest : public HeadlessWindowTest
{
  protected:
    void TearDown() override
    {
        Window::resetIgnoredExtensions();
        HeadlessWindowTest::TearDown();
    }
};

TEST_F(WindowRegistryGLTest, ExtensionsAreAnsweredByTheContextAndDeniedByTheHook)
{
    // Registration gives an id whether or not the context has the extension, and the same name
    // gives the same id again. Only the later queries ask the context.
    const UInt32 fbo     = Window::registerExtension("GL_ARB_framebuffer_object");
    const UInt32 unknown = Window::registerExtension("GL_VYR_no_such_extension");
    EXPECT_EQ(fbo, Window::registerExtension("GL_ARB_framebuffer_object"));
    EXPECT_NE(fbo, unknown);

    EXPECT_GE(window->getGLVersion(), 0x0303u);
    EXPECT_TRUE(window->hasExtension(fbo));
    EXPECT_TRUE(window->hasExtension("GL_ARB_framebuffer_object"));
    EXPECT_FALSE(window->hasExtension(unknown));
    // Either condition is enough. Versions hold the major number in the high byte: 0x0300 is 3.0,
    // which this context of at least 3.3 reaches, while 0x0905 is 9.5, which it does not.
    EXPECT_TRUE(window->hasExtOrVersion(unknown, 0x0300));
    EXPECT_FALSE(window->hasExtOrVersion(unknown, 0x0905));

    // A denied extension stands for a context without the feature, core version or not.
    Window::ignoreExtensions("GL_ARB_framebuffer_object, GL_ARB_draw_buffers");
    EXPECT_FALSE(window->hasExtension(fbo));
    EXPECT_FALSE(window->hasExtension("GL_ARB_framebuffer_object"));
    EXPECT_FALSE(window->hasExtOrVersion(fbo, 0x0300));
    EXPECT_TRUE(Window::isIgnoredExtension("GL_ARB_draw_buffers"));

    Window::resetIgnoredExtensions();
    // The id registered before the denial works again, so nothing has to be registered anew after
    // a reset.
    EXPECT_TRUE(window->hasExtension(fbo));
    EXPECT_TRUE(window->hasExtOrVersion(fbo, 0x0300));
}

TEST_F(WindowRegistryGLTest, FunctionsResolveByExtensionOrVersionAndAMissingOneIsAHarmlessStub)
{
    const UInt32 ext     = Window::registerExtension("GL_ARB_framebuffer_object");
    // The three registrations cover the ways to qualify: extension or version 3.0, extension
    // alone, and version 9.0 alone, where -1 stands for no extension.
    const UInt32 genFbos = Window::registerFunction("glGenFramebuffers", ext, 0x0300);
    const UInt32 byExt   = Window::registerFunction("glIsFramebuffer", ext);
    const UInt32 never   = Window::registerFunction("glVyrNoSuchFunction", -1, 0x0900);

    typedef void (*GenFunc)(GLsizei, GLuint*);
    Window::GLExtensionFunction func = window->getFunction(genFbos);
    ASSERT_NE(func, nullptr);
    GLuint id = 0;
    // getFunction returns a generic pointer, which must be cast to the real signature before the
    // call. A nonzero name shows that the call reached OpenGL.
    reinterpret_cast<GenFunc>(func)(1, &id);
    EXPECT_NE(id, 0u);
    glDeleteFramebuffers(1, &id);
    EXPECT_TRUE(window->hasFunction(byExt));

    // Extension-suffixed names, as stages register them, resolve too.
    const UInt32 extFbo = Window::registerExtension("GL_EXT_framebuffer_object");
    for(const char* name : {"glBindFramebufferEXT", "glBlitFramebufferEXT", "glDrawBuffersARB",
                            "glGetUniformLocationARB", "glUniform1iARB"})
        EXPECT_TRUE(window->hasFunction(Window::registerFunction(name, extFbo, 0x0200))) << name;
    typedef void (*BindFunc)(GLenum, GLuint);
    // Name 0 is the default framebuffer, so the call is valid without first creating an object,
    // and a clean error state shows that the resolved function accepts it.
    reinterpret_cast<BindFunc>(window->getFunction(Window::registerFunction("glBindFramebufferEXT", extFbo)))(
        GL_FRAMEBUFFER, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    SceneGraphLogCapture log;
    EXPECT_FALSE(window->hasFunction(never));
    Window::GLExtensionFunction stub = window->getFunction(never);
    // A missing function yields a callable stub instead of null. Its result of 0 is also what
    // glCreateShader returns on failure, so ordinary error handling copes with it.
    ASSERT_NE(stub, nullptr);
    typedef GLuint (*CreateFunc)(GLenum);
    EXPECT_EQ(reinterpret_cast<CreateFunc>(stub)(GL_VERTEX_SHADER), 0u);
    window->getFunction(never);
    // hasFunction, two lookups and a call of the stub together leave one message, so code that
    // looks a function up every frame does not flood the log.
    EXPECT_EQ(log.count("glVyrNoSuchFunction"), 1u);

    // Denying the extension takes the function away, though the version has it.
    Window::ignoreExtensions("GL_ARB_framebuffer_object");
    EXPECT_FALSE(window->hasFunction(genFbos));
    EXPECT_FALSE(window->hasFunction(byExt));
}

TEST_F(WindowRegistryGLTest, ConstantsComeFromTheContext)
{
    EXPECT_GE(window->getConstantValue(GL_MAX_TEXTURE_SIZE), 1024.f);
    EXPECT_GE(window->getConstantValue(GL_MAX_LIGHTS), 8.f);
    const Vec2f& range = window->getConstantValuev(GL_ALIASED_POINT_SIZE_RANGE);
    EXPECT_LE(range[0], range[1]);

    // The largest target side is the least of the context's own limits, as it tells them.
    GLint texture = 0, renderBuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderBuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // A render target must fit all the limits at once, so the smallest decides: limits of 16384,
    // 8192, 32768 and 32768 would give 8192.
    const GLint least = std::min({texture, renderBuffer, viewport[0], viewport[1]});
    // A failed query leaves its variable at 0, and the comparison below could then pass on two
    // zeros.
    ASSERT_GT(least, 0);
    EXPECT_EQ(window->getMaxTargetSide(), UInt32(least));
}

TEST_F(WindowRegistryGLTest, GLObjectsAreMadeOncePerContextRefreshedAndDeletedAtTheNextFrame)
{
    // The callbacks capture nothing, so they reach these lists only because they are static.
    // Static lists outlive the test, hence the clearing before use when the test is repeated in
    // one process.
    static std::vector<Window::GLObjectStatusE> calls;
    static std::vector<UInt32>                  deleted;
    calls.clear();
    deleted.clear();
    const UInt32 id = Window::registerGLObject(
        [](DrawEnv* env, UInt32 osgId, Window::GLObjectStatusE mode, UInt64) -> UInt32 {
            calls.push_back(mode);
            // Only the first creation stores a name; refresh and reinitialize keep it. 4711 is a
            // made-up number with no GL object behind it, so the deletion callback just records
            // it.
            if(mode == Window::initialize)
                env->getWindow()->setGLObjectId(osgId, 4711);
            return 0;
        },
        [](DrawEnv*, UInt32 glId, Window::GLObjectStatusE) { deleted.push_back(glId); });
    EXPECT_NE(id, 0u);

    // The callback uses its env although null is passed here, so validateGLObject has to supply
    // one. The second call finds the object valid and runs no callback.
    window->validateGLObject(id, nullptr);
    window->validateGLObject(id, nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], Window::initialize);
    EXPECT_EQ(window->getGLObjectId(id), 4711u);

    // Refreshing and reinitializing only mark the object. The callback runs at the next
    // validation, with a mode that tells which of the two was asked for.
    Window::refreshGLObject(id);
    window->validateGLObject(id, nullptr);
    Window::reinitializeGLObject(id);
    window->validateGLObject(id, nullptr);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], Window::needrefresh);
    EXPECT_EQ(calls[2], Window::reinitialize);

    // A second context makes its own object.
    HeadlessWindowRecPtr other = HeadlessWindow::create();
    other->init();
    other->validateGLObject(id, nullptr);
    // The fourth call comes from the new window: what is valid in one context says nothing about
    // another.
    EXPECT_EQ(calls.size(), 4u);
    other->deactivate();
    other = nullptr;

    // The other window's context was in use meanwhile, so this one is made current before it
    // deletes its object.
    window->activate();
    Window::destroyGLObject(id);
    EXPECT_TRUE(deleted.empty());
    window->frameInit();
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0], 4711u);
    EXPECT_EQ(window->getGLObjectId(id), 0u);
    // After a destroy the id is dead: validating it creates nothing, and the count of calls stays
    // at four.
    window->validateGLObject(id, nullptr);
    EXPECT_EQ(calls.size(), 4u);
}

// A released object (its container kept out of every drawn scene) goes at each context's next
// frame as a destroyed one does, but its container can still be drawn: the next validation makes
// it anew.
TEST_F(WindowRegistryGLTest, ReleasedGLObjectsGoAtTheNextFrameAndAreMadeAnewWhenNeeded)
{
    static std::vector<UInt32> made;
    static std::vector<UInt32> deleted;
    made.clear();
    deleted.clear();
    const UInt32 id = Window::registerGLObject(
        [](DrawEnv* env, UInt32 osgId, Window::GLObjectStatusE mode, UInt64) -> UInt32 {
            if(mode == Window::initialize)
            {
                // Names count up from 4711, so each creation is distinct: 4711 in the fixture's
                // window, 4712 in the second. The list of deletions therefore shows which context
                // gave up its object.
                made.push_back(4711 + UInt32(made.size()));
                env->getWindow()->setGLObjectId(osgId, made.back());
            }
            return 0;
        },
        [](DrawEnv*, UInt32 glId, Window::GLObjectStatusE) { deleted.push_back(glId); });
    EXPECT_EQ(Window::getNumGLObjectHolders(id), 0u);
    window->validateGLObject(id, nullptr);
    HeadlessWindowRecPtr other = HeadlessWindow::create();
    other->init();
    other->validateGLObject(id, nullptr);
    EXPECT_EQ(Window::getNumGLObjectHolders(id), 2u);

    Window::releaseGLObject(id);
    EXPECT_TRUE(deleted.empty());
    // Holders are counted per context and drop only as each context reaches its own frameInit, so
    // the release alone changes nothing yet.
    EXPECT_EQ(Window::getNumGLObjectHolders(id), 2u);
    other->frameInit();
    // Only the second window's object goes, because its frame ran; the first window keeps 4711
    // until its own.
    EXPECT_EQ(deleted, std::vector<UInt32>{4712u});
    EXPECT_EQ(Window::getNumGLObjectHolders(id), 1u);
    other->deactivate();
    other = nullptr;

    window->activate();
    window->frameInit();
    EXPECT_EQ(deleted, (std::vector<UInt32>{4712u, 4711u}));
    EXPECT_EQ(window->getGLObjectId(id), 0u);
    EXPECT_EQ(Window::getNumGLObjectHolders(id), 0u);
    // The id stays registered after a release, unlike after a destroy, so this validation creates
    // a third object, 4713.
    window->validateGLObject(id, nullptr);
    EXPECT_EQ(made, (std::vector<UInt32>{4711u, 4712u, 4713u}));
    EXPECT_EQ(window->getGLObjectId(id), 4713u);
    EXPECT_EQ(Window::getNumGLObjectHolders(id), 1u);

    // Unknown ids are ignored.
    window->frameInit();
    Window::releaseGLObject(0);
    Window::releaseGLObject(id + 1000000);
    // Still two deletions: the frame just run did not take the new object, so a release is used up
    // once the context has acted on it. Neither 0 nor an id far beyond the registered ones deletes
    // anything.
    EXPECT_EQ(deleted.size(), 2u);
    // The remaining object is given up while its context still exists, so its deletion can run in
    // the frame that follows.
    Window::destroyGLObject(id);
    window->frameInit();
}

TEST_F(HeadlessWindowTest, DrawsIntoABufferOfTheWindowSizeThatFollowsResizes)
{
    glClearColor(0.f, 1.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(pixelIs(Size - 1, Size - 1, 0, 255, 0));

    window->resize(100, 30);
    // resize only records the new size; activate rebuilds the buffer. Drawing between the two
    // would still go to the old one.
    EXPECT_TRUE(window->isResizePending());
    window->activate();
    EXPECT_FALSE(window->isResizePending());
    glClearColor(0.f, 0.f, 1.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The last pixel of a 100 by 30 buffer, counted from 0; the new colour shows that it was
    // written after the resize.
    EXPECT_TRUE(pixelIs(99, 29, 0, 0, 255));
}

TEST_F(WindowRegistryGLTest, TheEnvironmentVariableDeniesExtensionsToo)
{
    setenv("OSG_IGNORE_EXTENSIONS", "GL_ARB_framebuffer_object GL_ARB_draw_buffers", 1);
    // The reset returns to what the environment asks for rather than to an empty list. Names may
    // be separated by blanks here, and by commas in ignoreExtensions.
    Window::resetIgnoredExtensions();
    EXPECT_TRUE(Window::isIgnoredExtension("GL_ARB_draw_buffers"));
    EXPECT_FALSE(window->hasExtension("GL_ARB_framebuffer_object"));
    unsetenv("OSG_IGNORE_EXTENSIONS");
    // The variable has to be removed first, since a reset while it is set would deny both names
    // again, for later tests too.
    Window::resetIgnoredExtensions();
    EXPECT_FALSE(Window::isIgnoredExtension("GL_ARB_draw_buffers"));
}

TEST(WindowPorts, PortsKeepTheirOrderAndBelongToOneWindow)
{
    // These windows are never initialised, so the port list is tested without any context.
    HeadlessWindowRecPtr first = HeadlessWindow::create(), second = HeadlessWindow::create();
    ViewportRecPtr       a = Viewport::create(), b = Viewport::create(), c = Viewport::create();
    first->addPort(a);
    first->addPort(c);
    // Inserting at index 1 moves c to index 2, giving a, b, c. An index past the end, such as 3,
    // returns null.
    first->insertPort(1, b);
    ASSERT_EQ(first->getNPorts(), 3u);
    EXPECT_EQ(first->getPort(0), a.get());
    EXPECT_EQ(first->getPort(1), b.get());
    EXPECT_EQ(first->getPort(2), c.get());
    EXPECT_EQ(b->getParentWindow(), first.get());
    EXPECT_EQ(first->getPort(3), nullptr);

    // A port added to another window leaves the first.
    second->addPort(b);
    EXPECT_EQ(first->getNPorts(), 2u);
    // c closes the gap that b left, so indices are not stable when a port moves away.
    EXPECT_EQ(first->getPort(1), c.get());
    EXPECT_EQ(b->getParentWindow(), second.get());

    first->subPortByObj(a);
    first->subPortByObj(b); // not a port of it: nothing happens
    EXPECT_EQ(first->getNPorts(), 1u);
    EXPECT_EQ(a->getParentWindow(), nullptr);
    // A null port is ignored, so the list never gains an entry that drawing would have to check
    // for.
    first->addPort(nullptr);
    EXPECT_EQ(first->getNPorts(), 1u);
}

TEST_F(HeadlessWindowTest, APassiveWindowDrawsIntoTheContextItsHostMadeCurrent)
{
    // A passive window makes no context of its own. It works here because the fixture's window has
    // already made one current.
    PassiveWindowRecPtr passive = PassiveWindow::create();
    passive->resize(Size, Size);
    passive->init();
    EXPECT_GE(passive->getGLVersion(), 0x0303u);

    SolidBackgroundRecPtr red = SolidBackground::create();
    red->setColor(Color3f(1.f, 0.f, 0.f));
    NodeRecPtr root = Node::create();
    root->setCore(Group::create());
    ViewportRecPtr port = Viewport::create();
    port->setBackground(red);
    port->setRoot(root);
    passive->addPort(port);
    RenderActionRefPtr action = RenderAction::create();
    // Changes to the scene and the ports are committed before each render, so that the render sees
    // them.
    commitChanges();
    passive->render(action);
    EXPECT_TRUE(pixelIs(Size / 2, Size / 2, 255, 0, 0));

    // Stereo ports in a window without stereo buffers: an eye draws into the back
    // buffer, a port with neither eye draws nothing.
    StereoBufferViewportRecPtr left = StereoBufferViewport::create();
    // With the right buffer off, only the left eye remains for this port.
    left->setRightBuffer(false);
    SolidBackgroundRecPtr green = SolidBackground::create();
    green->setColor(Color3f(0.f, 1.f, 0.f));
    left->setBackground(green);
    left->setRoot(root);
    // Half the width at full height. The port is added last and so drawn over the red one, which
    // stays visible in the right half.
    left->setSize(0.f, 0.f, 0.5f, 1.f);
    passive->addPort(left);
    commitChanges();
    passive->render(action);
    EXPECT_TRUE(pixelIs(4, 4, 0, 255, 0));
    EXPECT_TRUE(pixelIs(Size - 4, 4, 255, 0, 0));
    left->setLeftBuffer(false);
    // The new colour tells a fresh frame from a leftover one: blue at (4, 4) means that the first
    // port was redrawn and the port without eyes put nothing over it.
    red->setColor(Color3f(0.f, 0.f, 1.f));
    commitChanges();
    passive->render(action);
    EXPECT_TRUE(pixelIs(4, 4, 0, 0, 255));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The host's context is gone: the window forgets what it knew of it.
    EXPECT_TRUE(passive->hasExtension("GL_ARB_framebuffer_object"));
    // The same question is answered yes just before and no just after, so extension answers do not
    // outlive the context they came from.
    passive->setContext(nullptr);
    EXPECT_FALSE(passive->hasExtension("GL_ARB_framebuffer_object"));
}

} // namespace
