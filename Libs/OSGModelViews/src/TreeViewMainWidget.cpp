/*
 * Connects the scene tree, its context menu and its filter controls with the command factory and
 * the model. The constructor builds the form and the tree, registers the menu from a table, and
 * then sets the two check boxes so that their slots configure the tree. Menu actions go straight
 * to the factory; only the render mode entries come back to this widget. Each change of the filter
 * controls ends in the tree view's filter. A null m_treeView means that the form was never built,
 * and the methods that touch form widgets test it first.
 */
#include "TreeViewMainWidget.h"

#include "CommandFactory.h"
#include "IKernel.h"
#include "IOSGModel.h"
#include "IRenderPipeline.h"
#include "Logger.h"
#include "ModelEvent.h"
#include "OSGNodeCore.h"
#include "OSGTransform.h"
#include "OSGTreeViewWithoutCores.h"
#include "RenderManager.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {

// One plain entry of the tree's context menu: its text, submenu path, the core type every selected
// node must have, and the factory's slot (none for the entries this widget serves itself).
struct MenuRow
{
    // Null marks the row of the pipeline submenu, whose entries come from the pipeline list rather
    // than from one fixed action.
    const char* text;
    std::vector<const char*> path;
    // Limits the entry to transform cores; otherwise it is registered for NodeCore, the base type
    // of the cores.
    bool transformOnly;
    void (CommandFactory::*slot)();
};

// The text with every character that has a meaning in an ECMAScript expression escaped, so that it
// is searched for as it stands.
QString literalExpression(const QString& text)
{
    // The backslash is in the set too, so one typed by the user is also matched literally. The
    // loop reads only the original text and never escapes its own backslashes: "a.b" becomes
    // "a\.b" and no longer matches "axb".
    static const QString special = QStringLiteral("^$\\.*+?()[]{}|/");
    QString escaped;
    for (const QChar c : text) {
        if (special.contains(c))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

} // namespace

// The base class is initialised before the body can test the kernel, which is why the initialiser
// list has its own null check.
TreeViewMainWidget::TreeViewMainWidget(IKernel* kernel, std::vector<IRenderPipeline*>* pipelines,
                                       CommandFactory* commandFactory)
    : QWidget(nullptr)
    , EventHandler(kernel ? kernel->getEventSystem() : nullptr, "TreeViewMainWidget", EventType::Model)
    , m_kernel(kernel)
    , m_commandFactory(commandFactory)
    , m_pipelines(pipelines)
{
    if (!m_kernel)
        return;
    setupUi(this);
    createTreeView();
}

// The guard is needed because filterLineEdit is set by setupUi, which is skipped without a kernel.
TreeViewMainWidget::~TreeViewMainWidget()
{
    // Closing the widget takes the focus from the filter field, which would report an edit to this
    // half-destroyed widget.
    if (m_treeView)
        disconnect(filterLineEdit, nullptr, this, nullptr);
}

void TreeViewMainWidget::createTreeView()
{
    m_treeView = new OSGTreeViewWithoutCores(m_kernel, nullptr, nullptr);
    // Adding the tree to the layout makes it a child of the placeholder, so Qt deletes it together
    // with the form.
    placeholderForTreeViewWidget->layout()->addWidget(m_treeView);
    // The menu setup also connects the check boxes, so it has to come before setChecked: the
    // stateChanged signals below carry the initial settings into the tree. As this runs during
    // construction, an override of setupContextMenu in a derived class is not called.
    setupContextMenu();
    fileRootLayoutCheckBox->setChecked(true);
    expandSceneCheckBox->setChecked(true);
    update();
}

// Works through a table in which each row yields one action or the pipeline submenu, then connects
// the tree and the filter controls. Calling it a second time would add the entries and the
// connections again.
bool TreeViewMainWidget::setupContextMenu()
{
    if (!m_treeView)
        return false;
    const std::string nodeCore = OSG::NodeCore::getClassType().getCName();
    const std::string transform = OSG::Transform::getClassType().getCName();
    // QT_TR_NOOP only marks the texts for translation; tr() translates them in the loop below. The
    // path lists the submenus from the outside in, so {"View", "RenderMode"} places an entry in
    // RenderMode inside View.
    const std::vector<MenuRow> rows = {
        {QT_TR_NOOP("Rename"), {}, false, &CommandFactory::nodeRename},
        {QT_TR_NOOP("Info"), {}, false, &CommandFactory::showFCInfo},
        {QT_TR_NOOP("Attach Default Camera"), {}, true, &CommandFactory::attachCamera},
        {QT_TR_NOOP("Save subtree"), {QT_TR_NOOP("File")}, false, &CommandFactory::nodeSaveSubtree},
        {QT_TR_NOOP("Load subtree"), {QT_TR_NOOP("File")}, false, &CommandFactory::nodeLoadSubtree},
        {QT_TR_NOOP("Delete subtree"), {QT_TR_NOOP("File")}, false, &CommandFactory::nodeDeleteSubtree},
        {QT_TR_NOOP("Add Node"), {QT_TR_NOOP("Edit")}, false, &CommandFactory::nodeAdd},
        {QT_TR_NOOP("Add Light"), {QT_TR_NOOP("Edit")}, false, &CommandFactory::nodeAddLight},
        {QT_TR_NOOP("Edit Light"), {QT_TR_NOOP("Edit")}, false, &CommandFactory::editLight},
        {QT_TR_NOOP("Create Camera"), {QT_TR_NOOP("Edit")}, false, &CommandFactory::createCamera},
        {QT_TR_NOOP("Move to Origin"), {QT_TR_NOOP("Edit")}, false, &CommandFactory::nodeMoveToOrigin},
        {QT_TR_NOOP("Hide Node"), {QT_TR_NOOP("View")}, false, &CommandFactory::nodeHide},
        {QT_TR_NOOP("Show Node"), {QT_TR_NOOP("View")}, false, &CommandFactory::nodeShow},
        {QT_TR_NOOP("Show all Nodes"), {QT_TR_NOOP("View")}, false, &CommandFactory::nodeShowAll},
        {nullptr, {QT_TR_NOOP("View"), QT_TR_NOOP("RenderMode")}, false, nullptr},
        {QT_TR_NOOP("Create new Pipeline"), {QT_TR_NOOP("View"), QT_TR_NOOP("RenderMode")}, false, nullptr},
        {QT_TR_NOOP("Group under Group Node"), {QT_TR_NOOP("Group")}, false, &CommandFactory::nodeGroupUnderGroupNode},
        {QT_TR_NOOP("Group under Component Transform Node"),
         {QT_TR_NOOP("Group")},
         false,
         &CommandFactory::nodeGroupUnderComponentTransformNode},
        {QT_TR_NOOP("Group under Transform Node"),
         {QT_TR_NOOP("Group")},
         false,
         &CommandFactory::nodeGroupUnderTransformNode},
        {QT_TR_NOOP("Flush Material Groups of Scene"),
         {QT_TR_NOOP("Optimize")},
         false,
         &CommandFactory::nodeFlushSceneMaterialGroups},
        {QT_TR_NOOP("Flush Material Groups of Subtree"),
         {QT_TR_NOOP("Optimize")},
         false,
         &CommandFactory::nodeFlushSubtreeMaterialGroups},
        {QT_TR_NOOP("Optimize geometry..."), {QT_TR_NOOP("Optimize")}, false, &CommandFactory::geometryOptimize},
        {QT_TR_NOOP("Plane"),
         {QT_TR_NOOP("Create simple geometry")},
         false,
         &CommandFactory::geometryCreateSimplePlane},
        {QT_TR_NOOP("Box"), {QT_TR_NOOP("Create simple geometry")}, false, &CommandFactory::geometryCreateSimpleBox},
        {QT_TR_NOOP("Cone"), {QT_TR_NOOP("Create simple geometry")}, false, &CommandFactory::geometryCreateSimpleCone},
        {QT_TR_NOOP("Cylinder"),
         {QT_TR_NOOP("Create simple geometry")},
         false,
         &CommandFactory::geometryCreateSimpleCylinder},
        {QT_TR_NOOP("Torus"),
         {QT_TR_NOOP("Create simple geometry")},
         false,
         &CommandFactory::geometryCreateSimpleTorus},
        {QT_TR_NOOP("Sphere"),
         {QT_TR_NOOP("Create simple geometry")},
         false,
         &CommandFactory::geometryCreateSimpleSphere},
    };

    bool registered = true;
    for (const MenuRow& row : rows) {
        QList<QString> path;
        for (const char* title : row.path)
            path.push_back(tr(title));
        if (!row.text) {
            // The entry is given the pipeline list itself with one function for the label and one
            // for the value. That value is the mask which setRenderMode later reads from the data
            // of the triggered action.
            DynamicContextMenuEntry pipelines(
                path, nodeCore, m_pipelines, [](IRenderPipeline* pipeline) { return pipeline->getName(); },
                [](IRenderPipeline* pipeline) { return pipeline->getTraversalMask(); }, this, SLOT(setRenderMode()));
            registered = registered && m_treeView->addDynamicContextMenuEntry(pipelines);
            continue;
        }
        auto* action = new QAction(tr(row.text), this);
        registered = registered
                     && m_treeView->addContextMenuEntry(
                         ContextMenuEntry(path, row.transformOnly ? transform : nodeCore, action, true));
        // A row with a slot goes to the factory, and without a factory its action stays
        // unconnected. A row with text but no slot is served by createNewRenderMode.
        if (row.slot && m_commandFactory)
            connect(action, &QAction::triggered, m_commandFactory, row.slot);
        else if (!row.slot)
            connect(action, &QAction::triggered, this, &TreeViewMainWidget::createNewRenderMode);
    }

    if (m_commandFactory) {
        connect(m_treeView, &OSGTreeViewWithoutCores::nodeDragDrop, m_commandFactory, &CommandFactory::nodeDragDrop);
        connect(m_treeView, &QTreeWidget::itemPressed, m_commandFactory, &CommandFactory::nodeRenameItemPressed);
    }
    connect(fileRootLayoutCheckBox, &QCheckBox::stateChanged, this, &TreeViewMainWidget::filterFileRootOnlySlot);
    // editingFinished comes on Enter or on loss of focus, so the tree is not filtered again at
    // each keystroke.
    connect(filterLineEdit, &QLineEdit::editingFinished, this, &TreeViewMainWidget::filterTreeSlot);
    connect(regExCheckBox, &QCheckBox::stateChanged, this, &TreeViewMainWidget::filterRegExSlot);
    connect(clearFilterButton, &QToolButton::released, this, &TreeViewMainWidget::filterClearSearchField);
    connect(expandSceneCheckBox, &QCheckBox::stateChanged, this, &TreeViewMainWidget::expandSceneNode);
    return registered;
}

OSGTreeViewWithoutCores* TreeViewMainWidget::getTreeView()
{
    return m_treeView;
}

// The factory receives the model even when no form was built, so its requests and getModel() refer
// to the same one. A null model is passed on as well and shows as "No model".
void TreeViewMainWidget::setModel(std::shared_ptr<IOSGModel> model)
{
    m_model = std::move(model);
    if (m_commandFactory)
        m_commandFactory->setModel(m_model);
    // Without a kernel the form was never built.
    if (!m_treeView)
        return;
    m_treeView->setModel(m_model);
    selectedOSGModelNameLabel->setText(m_model ? QString::fromStdString(m_model->getName()) : tr("No model"));
    update();
}

std::shared_ptr<IOSGModel> TreeViewMainWidget::getModel()
{
    return m_model;
}

bool TreeViewMainWidget::handleEvent(Event& event)
{
    // The type has to be tested before the cast, since only a Model event may be treated as a
    // ModelEvent.
    if (event.type == EventType::Model && static_cast<ModelEvent&>(event).kind == 0)
        update();
    return false;
}

void TreeViewMainWidget::update()
{
    // Schedules a repaint only; neither the model nor the filter is read again.
    QWidget::update();
}

void TreeViewMainWidget::setRenderMode()
{
    // sender() is set only while a signal is being delivered, so a direct call to this slot does
    // nothing.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    VLOG_INFO << "Setting render mode to " << action->data().toString().toStdString() << ".\n";
    // With true the ancestors gain the bits as well: mask 4 on a node whose parent holds 1 leaves
    // the parent with 5.
    if (m_commandFactory)
        m_commandFactory->nodeSetTravMask(action->data().toUInt(), true);
}

// Runs a modal dialog and only emits a signal with the chosen name; creating the pipeline is left
// to the receiver.
void TreeViewMainWidget::createNewRenderMode()
{
    VLOG_INFO << "Creating new render mode...\n";
    RenderManager* manager = m_kernel ? m_kernel->getRenderManager() : nullptr;
    if (!manager) {
        VLOG_WARN << "TreeViewMainWidget::createNewRenderMode: No render manager to create a pipeline with.";
        return;
    }
    // The dialog lives on the stack and owns the widgets created below, so they are gone when the
    // function returns.
    QDialog dialog(this);
    auto* layout = new QVBoxLayout(&dialog);
    auto* modes = new QComboBox(&dialog);
    modes->setObjectName("renderModeComboBox");
    for (const std::string& name : manager->getPipelineNames())
        modes->addItem(QIcon(), QString::fromStdString(name));
    layout->addWidget(modes);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setObjectName("buttonBox");
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The text is empty when the manager offers no names, and then even OK announces nothing.
    if (dialog.exec() == QDialog::Accepted && !modes->currentText().isEmpty())
        emit createRenderPipeline(modes->currentText().toStdString());
}

// Common end point of the filter controls: it reads the field and the RegEx box anew on each call,
// so callers need not pass anything.
void TreeViewMainWidget::filterTreeSlot()
{
    if (!m_treeView)
        return;
    const QString text = filterLineEdit->text();
    if (text.isEmpty()) {
        m_treeView->clearFilter();
    } else {
        // Unless the user asks for an expression, the text is searched for as it stands.
        m_treeView->setFilter(regExCheckBox->isChecked() ? text : literalExpression(text));
        // Matches may lie deep in collapsed branches, so the filtered tree is opened completely.
        m_treeView->expandAll();
    }
    update();
}

void TreeViewMainWidget::filterFileRootOnlySlot(int state)
{
    if (!m_treeView)
        return;
    // Qt counts 0 as unchecked, 1 as partially checked and 2 as checked, so both checked states
    // switch this on.
    m_treeView->setFileRootOnly(state >= 1);
    // Without a model there is nothing to refresh. This is the case during construction, when only
    // the setting is handed to the tree.
    if (!m_model)
        return;
    // Applying the filter again refreshes the tree from its new top, keeping expanded and selected items.
    filterTreeSlot();
}

void TreeViewMainWidget::filterRegExSlot(int)
{
    // The text is unchanged but its meaning is not: "a.b" matches "axb" only as an expression, so
    // the filter has to run again.
    filterTreeSlot();
}

void TreeViewMainWidget::filterClearSearchField()
{
    if (!m_treeView)
        return;
    filterLineEdit->clear();
    // Clearing the field from code does not emit editingFinished, so the tree's filter has to be
    // removed here explicitly.
    m_treeView->clearFilter();
    update();
}

void TreeViewMainWidget::expandSceneNode(int state)
{
    if (m_treeView)
        m_treeView->setExpandScene(state >= 1);
}
