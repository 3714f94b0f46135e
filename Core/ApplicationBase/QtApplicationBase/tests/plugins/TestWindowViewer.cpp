// A stand-in for the viewer plug-in, under the viewer's class identifier: a viewer window titled
// "Test Viewer" holding a render-view widget, plus a second widget "Test Viewer Panel". It records
// every IOSGViewer call (see TestCallRecorder.h), and whether the scene graph was running and the
// default model registered when it was made and when it goes. Full screen takes the render-view
// widget out into a frameless window of its own and back, as the viewer does.

#include "IKernel.h"
#include "IOSGModel.h"
#include "IOSGViewer.h"
#include "ModelRegistry.h"
#include "OSGSystemState.h"
#include "Plugin.h"
#include "PluginCreate.h"
#include "QtInteractionPluginAPI.h"
#include "TestCallRecorder.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Each part brings its own leading blank, so callers append the result directly to a word: with
// both conditions met the first record reads "constructed scene-graph-running
// default-model-found", and with neither it is just "constructed".
std::string startState(IKernel* kernel)
{
    std::string state;
    if (OSG::GlobalSystemState == OSG::Running)
        state += " scene-graph-running";
    // The tests run from left to right, so a null kernel or a kernel without a registry only
    // leaves this part out.
    if (kernel && kernel->getModelRegistry() && kernel->getModelRegistry()->findModel(ModelRegistry::defaultModelId()))
        state += " default-model-found";
    return state;
}

// Gives {0, 2} as "0,2" and an empty list as an empty text, so a record of a call without screens
// ends in a blank.
std::string joined(const std::vector<int>& values)
{
    std::string text;
    for (int value : values)
        text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

// Only setFullScreen, setModel, both resetView overloads, setStereoMode and renderViewHook leave a
// record besides construction and destruction. Most other overrides do nothing or give a fixed
// answer, just enough to satisfy the interface.
class TestViewer : public QtInteraction, public Plugin, public IOSGViewer, public TestCallRecorder
{
public:
    TestViewer(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
        : Plugin(registration, kernel, info)
        , TestCallRecorder(info ? info->getName() : std::string())
    {
        // The instance name ends the object names, so widgets of several instances can be told
        // apart: instance "A" has "TestViewerWindow_A" and "TestRenderView_A".
        const QString name = QString::fromStdString(m_instanceInfo.getName());
        m_window = new QWidget();
        m_window->setObjectName("TestViewerWindow_" + name);
        m_window->setWindowTitle("Test Viewer");
        // Once the window is placed inside another widget, Qt paints its palette colour only with
        // this flag set.
        m_window->setAutoFillBackground(true);
        QPalette palette = m_window->palette();
        palette.setColor(QPalette::Window, QColor(30, 40, 90));
        m_window->setPalette(palette);
        m_renderView = new QLabel("render view", m_window);
        m_renderView->setObjectName("TestRenderView_" + name);
        auto* layout = new QVBoxLayout(m_window);
        layout->addWidget(m_renderView);
        m_panel = new QLabel("viewer panel");
        m_panel->setWindowTitle("Test Viewer Panel");
        addWidget(m_window, 1);
        addWidget(m_panel, 0);
        record("constructed" + startState(kernel));
    }

    ~TestViewer() override
    {
        record("destroyed" + startState(nullptr));
        // In full screen the render view has no parent, so deleting the window would leave it
        // behind. Otherwise it is a child of the window and goes with it.
        if (m_renderView && !m_renderView->parentWidget())
            delete m_renderView.data();
        // If another owner has already deleted the widget, the QPointer is null and the delete
        // does nothing.
        delete m_window.data();
        delete m_panel.data();
    }

    QWidget* getWidget() override { return m_window; }
    QWidget* getRenderView() override { return m_renderView; }
    void show() override {}
    void hide() override {}
    void setBackgroundColor(const OSG::Color3f&) override {}
    void setBackground(OSG::BackgroundRecPtr) override {}
    void setFullScreen(bool on, const std::vector<int>& screens) override
    {
        // Recorded before the early return, so a call that changes nothing still shows. The flag
        // prints as 1 or 0: (true, {1}) gives "setFullScreen 1 1".
        record("setFullScreen " + std::to_string(on) + " " + joined(screens));
        // A render view without a parent means full screen is on, so this returns when the
        // requested state is already reached, or when either widget is gone.
        if (!m_window || !m_renderView || on == !m_renderView->parentWidget())
            return;
        if (on) {
            // The null parent makes the label a window of its own. setParent() also hides the
            // widget, hence the show() that follows. The screen list is recorded but does not
            // affect the placement.
            m_renderView->setParent(nullptr, Qt::FramelessWindowHint);
            m_renderView->show();
            m_renderView->activateWindow();
        } else {
            // Adding the label to the window's layout makes it a child of the window again, which
            // is what the parent test above reads as "not full screen".
            m_window->layout()->addWidget(m_renderView);
            m_renderView->show();
        }
    }
    bool updateScene() override { return true; }
    void repaint() override {}
    void setModel(std::shared_ptr<IOSGModel> model) override
    {
        // Has to come before the move, after which `model` would be null and every call would be
        // recorded as "null".
        record(std::string("setModel ") + (model ? "model" : "null"));
        m_model = std::move(model);
    }
    std::shared_ptr<IOSGModel> getModel() override { return m_model; }
    OSG::Viewport* getViewport() override { return nullptr; }
    void resetView() override { record("resetView"); }
    void resetView(OSG::Vec3f, OSG::Vec3f) override { record("resetView to directions"); }
    void resetViewUsingCurrentOrientation() override {}
    void setDefaultView(const OSG::Vec3f&) override {}
    // This and the two axis getters are constants: setDefaultView() and setAxes() drop their
    // arguments.
    OSG::Vec3f getDefaultView() override { return OSG::Vec3f(0.f, 0.f, -1.f); }
    void setAxes(int, int) override {}
    int getUpAxis() override { return 2; }
    int getForwardAxis() override { return -3; }
    void setNavigator(OSG::Navigator*) override {}
    OSG::Navigator* getNavigator() override { return nullptr; }
    OSG::Line& calcViewRay(OSG::Line& line, int, int) override { return line; }
    IOSGRenderWindow* getRenderWindow() override { return nullptr; }
    void setRenderWindow(IOSGRenderWindow*) override {}
    // Kept without a record; a test reads it back through isNavigationDisabled().
    void setNavigationDisabled(bool disabled) override { m_navigationDisabled = disabled; }
    bool isNavigationDisabled() override { return m_navigationDisabled; }
    void showCoordinateSystem(bool) override {}
    void addRenderPipeline(IRenderPipeline*) override {}
    QWidget* getTreeView() override { return nullptr; }
    void setStereoMode(int mode) override { record("setStereoMode " + std::to_string(mode)); }
    void renderViewHook() override { record("renderViewHook"); }

private:
    // QPointers turn null when Qt deletes the widget, for example along with a parent that took it
    // over. The destructor and setFullScreen() rely on that.
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_renderView;
    std::shared_ptr<IOSGModel> m_model;
    bool m_navigationDisabled = false;
};

// 223fb851-8523-11b1-560f-61c2463f6d29: the viewer plug-in's class.
const boost::uuids::uuid viewerId = {
    {0x22, 0x3f, 0xb8, 0x51, 0x85, 0x23, 0x11, 0xb1, 0x56, 0x0f, 0x61, 0xc2, 0x46, 0x3f, 0x6d, 0x29}};

// Built when the library is loaded. Its own address is also a template argument of createPlugin,
// which ties the created instances to this registration, so it must stay an object with static
// storage.
PluginRegistration viewer("TestViewer", &viewerId, &createPlugin<TestViewer, &viewer>, "Stands in for the viewer",
                          "tests", 1, true, 100000, nullptr);

} // namespace
