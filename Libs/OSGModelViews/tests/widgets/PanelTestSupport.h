#pragma once
// The scene-tree panel on a model, shown on the display, with a command factory whose dialogs answer
// as the test says, two stand-in render pipelines and the render manager's modes; menu entries are
// reached through the tree's own menu-building code.

#include "CommandFactory.h"
#include "FakeDialogs.h"
#include "IRenderPipeline.h"
#include "ModelTestSupport.h"
#include "OSGTreeViewWithoutCores.h"
#include "RenderManager.h"
#include "SlowMachine.h"
#include "TreeTestSupport.h"
#include "TreeViewMainWidget.h"

#include <QMenu>
#include <QUndoStack>

#include <memory>

namespace PanelTest {

// A pipeline that is only a name and a traversal mask.
class NamedPipeline : public IRenderPipeline
{
public:
    NamedPipeline(std::string name, OSG::UInt32 mask)
        : m_name(std::move(name))
        , m_mask(mask)
    {}
    void setInfoText(const std::string& text) override { m_name = text; }
    const std::string& getName() const override { return m_name; }
    OSG::NodeRecPtr getRoot() override { return nullptr; }
    void setSceneRoot(OSG::NodeRecPtr) override {}
    QWidget* getSettingsWidget() override { return nullptr; }
    void setCamera(OSG::CameraRecPtr) override {}
    OSG::CameraRecPtr getCamera() override { return nullptr; }
    void setBackground(OSG::BackgroundRecPtr) override {}
    OSG::BackgroundRecPtr getBackground() override { return nullptr; }
    void setRenderTarget(OSG::FrameBufferObject*) override {}
    OSG::FrameBufferObjectRecPtr getRenderTarget() override { return nullptr; }
    void handlePipelineEvent(Event*) override {}
    void registerRenderBuffer(std::string, OSG::FieldContainerRecPtr) override {}
    OSG::FieldContainerRecPtr getRenderBuffer(std::string) override { return nullptr; }
    void setMarked(bool) override {}
    void printRenderBuffers() override {}
    void setTraversalMask(OSG::UInt32 mask, std::function<void(unsigned int)>) override { m_mask = mask; }
    OSG::UInt32 getTraversalMask() const override { return m_mask; }

private:
    std::string m_name;
    OSG::UInt32 m_mask;
};

class PanelFixture : public ModelTest::ModelFixture
{
protected:
    explicit PanelFixture(std::initializer_list<const char*> libraries = {"TestFileIOPlugins"})
        : ModelTest::ModelFixture(libraries)
        , factory(kernel())
    {
        kernel()->setRenderManager(&renderManager);
        auto owned = std::make_unique<FakeDialogs>();
        dialogs = owned.get();
        factory.setDialogs(std::move(owned));
        pipelines = {&forward, &testing};
        panel = std::make_unique<TreeViewMainWidget>(kernel(), &pipelines, &factory);
        panel->setModel(model);
        panel->resize(500, 700);
        panel->show();
        QApplication::setActiveWindow(panel.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get(), VyrTest::WindowWaitMilliseconds));
        tree = panel->getTreeView();
        scene = model->getSceneNode();
    }

    void select(std::initializer_list<OSG::Node*> nodes) { TreeTest::select(*model, nodes); }
    void contentChanged() { TreeTest::contentChanged(*model); }
    OSGTreeViewItem* item(OSG::Node* node) { return TreeTest::itemOf(*tree, node); }

    // The menu a right click over the node's item shows (over empty space without a node).
    std::unique_ptr<QMenu> menu(OSG::Node* over = nullptr)
    {
        QPoint at(1, tree->viewport()->height() - 2);
        if (OSGTreeViewItem* target = over ? item(over) : nullptr)
            at = tree->visualItemRect(target).center();
        return std::unique_ptr<QMenu>(tree->createContextMenu(at));
    }
    // The action at the path of submenu titles and action text; null when the menu has none.
    static QAction* find(QMenu& top, const QStringList& path)
    {
        QMenu* current = &top;
        for (int i = 0; i < path.size(); ++i) {
            QAction* found = nullptr;
            for (QAction* action : current->actions())
                if (action->text() == path[i])
                    found = action;
            if (!found || i + 1 == path.size())
                return found;
            current = found->menu();
            if (!current)
                return nullptr;
        }
        return nullptr;
    }
    // Opens the menu over the selection and triggers the entry; false when the menu does not offer it.
    bool trigger(const QStringList& path, OSG::Node* over = nullptr)
    {
        std::unique_ptr<QMenu> shown = menu(over);
        QAction* action = find(*shown, path);
        if (!action)
            return false;
        action->trigger();
        return true;
    }
    // The scene as text (the tree member hides the model fixture's own function of that name).
    std::string sceneText() { return ModelTest::ModelFixture::tree(); }
    // The text of the newest entry that undo would take back.
    QString topText() { return stack()->index() ? stack()->text(stack()->index() - 1) : QString(); }

    RenderManager renderManager;
    CommandFactory factory;
    FakeDialogs* dialogs;
    PanelTest::NamedPipeline forward{"RenderPipelineForward", 1}, testing{"RenderPipelineTesting", 4};
    std::vector<IRenderPipeline*> pipelines;
    std::unique_ptr<TreeViewMainWidget> panel;
    OSGTreeViewWithoutCores* tree = nullptr;
    OSG::NodeRecPtr scene;
};

} // namespace PanelTest
