#pragma once
// The scene-tree panel of a viewer window: the name of the model shown, the scene tree with the
// whole context menu (its actions call the command factory), the render pipelines of the viewer in a
// "RenderMode" submenu, and the filter controls.

#include "EventHandler.h"
#include "ui_TreeViewMainWidget.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CommandFactory;
class IKernel;
class IOSGModel;
class IRenderPipeline;
class OSGTreeViewWithoutCores;

class TreeViewMainWidget : public QWidget, public Ui_TreeViewMainWidget, public EventHandler
{
    Q_OBJECT

public:
    // Neither the pipeline list (the one the viewer's render view renders) nor the factory is owned.
    // Without a kernel the widget stays empty.
    TreeViewMainWidget(IKernel* kernel, std::vector<IRenderPipeline*>* pipelines, CommandFactory* commandFactory);
    ~TreeViewMainWidget() override;

    // Registers every entry of the tree's context menu; true when each registration succeeded.
    virtual bool setupContextMenu();
    virtual OSGTreeViewWithoutCores* getTreeView();
    // Hands the model to the command factory and the tree and shows its name.
    virtual void setModel(std::shared_ptr<IOSGModel> model);
    virtual std::shared_ptr<IOSGModel> getModel();

    bool handleEvent(Event& event) override;

signals:
    void createRenderPipeline(std::string mode);

public slots:
    // Gives the selected nodes the traversal mask carried by the triggering pipeline action; their
    // ancestors gain its bit.
    void setRenderMode();
    // Asks for the render mode of a new pipeline and announces it.
    void createNewRenderMode();
    virtual void update();
    // Filters the tree by the field's text (a plain, case-insensitive text unless "RegEx" is
    // checked), or shows it whole for an empty field.
    virtual void filterTreeSlot();
    virtual void filterFileRootOnlySlot(int state);
    virtual void filterRegExSlot(int state);
    virtual void filterClearSearchField();
    virtual void expandSceneNode(int state);

private:
    void createTreeView();

    OSGTreeViewWithoutCores* m_treeView = nullptr;
    IKernel* m_kernel;
    CommandFactory* m_commandFactory;
    std::shared_ptr<IOSGModel> m_model;
    std::vector<IRenderPipeline*>* m_pipelines;
};
