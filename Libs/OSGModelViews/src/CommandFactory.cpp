/*
 * Runs the scene requests as a chain of early exits: `model` and `dialogs` fetch what a request
 * needs and log when it is missing, `singleSelectedNode` narrows the selection where one node is
 * wanted, and the user's answers are checked. The MODCMD command comes last, so a refused or
 * cancelled request leaves the scene as it was. Primitive requests share the first half of that
 * path in `askPrimitive` and pass their counts through `countInRange` before `u16` narrows them.
 * Requests that make several changes as one undo step pair `beginMacro` with `endMacro` on the
 * same model.
 */
#include "CommandFactory.h"

#include "CameraCreate.h"
#include "CommandFactoryDialogs.h"
#include "FileRootShowAll.h"
#include "GeometryCreateSimpleBox.h"
#include "GeometryCreateSimpleCone.h"
#include "GeometryCreateSimpleCylinder.h"
#include "GeometryCreateSimplePlane.h"
#include "GeometryCreateSimpleSphere.h"
#include "GeometryCreateSimpleTorus.h"
#include "GeometryOptimize.h"
#include "IFileIO.h"
#include "LightEdit.h"
#include "NodeAddChild.h"
#include "NodeAddLight.h"
#include "NodeAddNode.h"
#include "NodeDeleteSubtree.h"
#include "NodeFlushSubtreeMaterialGroups.h"
#include "NodeHide.h"
#include "NodeLoadSubtree.h"
#include "NodeMoveToOrigin.h"
#include "NodeReparent.h"
#include "NodeSaveSubtree.h"
#include "NodeSetTravMask.h"
#include "NodeShow.h"
#include "NodeTreeChecks.h"
#include "OSGComponentTransform.h"
#include "OSGFieldContainerFactory.h"
#include "OSGGroup.h"
#include "OSGName.h"
#include "OSGTransform.h"
#include "OSGUNodeHelpers.h"
#include "SelectedNodesSet.h"

#include <QUndoStack>

#include <deque>

namespace {

// Refusal text shared by the requests that edit one node or add something below it; it is logged
// at the default info level.
const char* const oneNodeOnly = "You can only select one Node at once";

// Whether a count from a dialog lies in the range a request accepts; logs the refusal otherwise.
bool countInRange(const char* request, const char* what, int value, int min, int max)
{
    // Both bounds are inclusive: for 3..1024 the values 3 and 1024 pass, while 2 and 1025 are
    // logged and refused.
    if (value >= min && value <= max)
        return true;
    VLOG_WARN << "CommandFactory::" << request << ": " << what << " " << value << " lies outside " << min << ".." << max
              << "; nothing created.";
    return false;
}

// The cast keeps only the low 16 bits, so 65537 would turn into 1. Callers therefore run the value
// through countInRange first; the largest limit they use, 1024, fits easily.
OSG::UInt16 u16(int value)
{
    return static_cast<OSG::UInt16>(value);
}

} // namespace

// No QObject parent is passed on, so Qt's object tree does not delete the factory; its creator has
// to.
CommandFactory::CommandFactory(IKernel* kernel)
    : QObject(nullptr)
    , m_kernel(kernel)
    , m_dialogs(std::make_unique<CommandFactoryDialogs>())
{}

CommandFactory::~CommandFactory()
{
    // A QPointer turns null once its dialog has been destroyed elsewhere, for example along with
    // its parent window. Such entries are harmless here because deleting null does nothing, and no
    // dialog is deleted twice.
    for (const QPointer<QDialog>& inspector : m_inspectors)
        delete inspector.data();
}

bool CommandFactory::setModel(std::shared_ptr<IOSGModel> model)
{
    // A null model is accepted as well; later requests then log that no model is set and return.
    // An undo macro open on the former model is not closed here, so switch models only between
    // macros.
    m_model = std::move(model);
    return true;
}

std::shared_ptr<IOSGModel> CommandFactory::getModel()
{
    return m_model;
}

void CommandFactory::setDialogs(std::unique_ptr<ICommandFactoryDialogs> dialogs)
{
    // The former dialogs are destroyed at this point, so a pointer obtained earlier from
    // getDialogs must not be used afterwards. Null is allowed and makes `dialogs` log and return
    // null.
    m_dialogs = std::move(dialogs);
}

void CommandFactory::beginMacro(QString text)
{
    // Does nothing, and logs nothing, without a model. Each call needs a matching endMacro,
    // because QUndoStack cannot undo or redo while a macro is open.
    if (m_model)
        m_model->getUndoStack()->beginMacro(text);
}

void CommandFactory::endMacro()
{
    // Macros may nest; the stack gains its single undo entry when the outermost one is closed.
    if (m_model)
        m_model->getUndoStack()->endMacro();
}

// The returned pointer does not own the model; it stays valid as long as m_model holds it, so
// callers use it within the request and do not store it.
IOSGModel* CommandFactory::model(const char* request) const
{
    if (!m_model)
        VLOG_WARN << "CommandFactory::" << request << ": No model set.";
    return m_model.get();
}

// Works like `model`: the log entry is written here, so a caller only has to test for null and
// return.
ICommandFactoryDialogs* CommandFactory::dialogs(const char* request) const
{
    if (!m_dialogs)
        VLOG_WARN << "CommandFactory::" << request << ": No dialogs to ask the user with.";
    return m_dialogs.get();
}

// Three nodes selected gives the refusal text and null, none gives "No selection." and null, one
// gives that node. If the one selected entry is itself null, it is returned without a log entry,
// so callers must test the result in any case. The returned RecPtr keeps the node alive after the
// local selection is gone.
OSG::NodeRecPtr CommandFactory::singleSelectedNode(IOSGModel& model, const char* refusal, Logger::Level refusalLevel,
                                                   Logger::Level noneLevel) const
{
    const SetOfNodes selection = model.getSelectedNodes();
    if (selection.size() > 1) {
        // A null text makes the refusal of a multiple selection silent; nodeLoadSubtree uses this.
        if (refusal)
            VLOG(refusalLevel) << refusal;
        return nullptr;
    }
    if (selection.empty()) {
        VLOG(noneLevel) << "No selection.";
        return nullptr;
    }
    return *selection.begin();
}

void CommandFactory::nodeFlushSceneMaterialGroups()
{
    // Ignores the selection and starts at the scene node, which makes it the whole-scene form of
    // the request below.
    if (IOSGModel* target = model("nodeFlushSceneMaterialGroups"))
        MODCMD::executeNodeFlushSubtreeMaterialGroups(target, target->getSceneNode());
}

void CommandFactory::nodeFlushSubtreeMaterialGroups()
{
    if (IOSGModel* target = model("nodeFlushSubtreeMaterialGroups"))
        for (const OSG::NodeRecPtr& node : target->getSelectedNodes())
            MODCMD::executeNodeFlushSubtreeMaterialGroups(target, node);
}

void CommandFactory::nodeMoveToOrigin()
{
    IOSGModel* target = model("nodeMoveToOrigin");
    if (!target)
        return;
    // Logs louder than the other single-node requests: a warning for several nodes and an error
    // for none, where the defaults are both info.
    if (OSG::NodeRecPtr node = singleSelectedNode(*target, "More than one node selected. Please select a single one.",
                                                  Logger::LevelWarn, Logger::LevelError))
        MODCMD::executeNodeMoveToOrigin(target, node);
}

void CommandFactory::nodeLoadSubtree()
{
    IOSGModel* target = model("nodeLoadSubtree");
    ICommandFactoryDialogs* ask = dialogs("nodeLoadSubtree");
    if (!target || !ask)
        return;
    // The selection is checked before the file dialog opens, so the user is not asked for a path
    // that could not be used.
    OSG::NodeRecPtr node = singleSelectedNode(*target, nullptr);
    if (!node)
        return;
    // sender() is the object whose signal triggered this slot and is null when the slot is called
    // directly, so the dialogs have to cope with both.
    std::optional<std::string> path = ask->askOpenFileName(
        sender(), tr("Load Scene or Model..."),
        tr("All Files (*.*);;*.osb;;*.3ds;;*.flt;;*.off;;*.obj;;*.osg;;*.ply;;*.raw;;*.3ds;;*.stl;;*.stla;;*.flt;;"
           "*.ply;;*.dae;;*.wrl"));
    // A cancelled dialog (no value) and an empty path end the same way, with a warning and no
    // command.
    if (!path || path->empty()) {
        VLOG_WARN << "CommandFactory::nodeLoadSubtree: Loading failed!";
        return;
    }
    MODCMD::executeNodeLoadSubtree(target, node, *path);
}

void CommandFactory::nodeSaveSubtree()
{
    IOSGModel* target = model("nodeSaveSubtree");
    ICommandFactoryDialogs* ask = dialogs("nodeSaveSubtree");
    if (!target || !ask)
        return;
    OSG::NodeRecPtr node = singleSelectedNode(*target, "You can only save one subtree at once");
    if (!node)
        return;
    const QString filter = QString::fromStdString(IFileIO::createWriterFilter(m_kernel, true, true));
    std::optional<std::string> path =
        ask->askSaveFileName(sender(), tr("Save Subtree as..."), filter, QStringLiteral("All Files (*.*)"));
    // Cancelling is quiet here, unlike in nodeLoadSubtree, which logs it.
    if (path && !path->empty())
        MODCMD::executeNodeSaveSubtree(target, node, *path);
}

void CommandFactory::nodeDeleteSubtree()
{
    IOSGModel* target = model("nodeDeleteSubtree");
    if (!target)
        return;
    const SetOfNodes selection = target->getSelectedNodes();
    // singleSelectedNode would return such a null entry without a word, so it is caught first to
    // get a warning into the log.
    if (selection.size() == 1 && !*selection.begin()) {
        VLOG_WARN << "CommandFactory::nodeDeleteSubtree: Delete Subtree failed!";
        return;
    }
    // The command gets the parent as well as the node, read while the node is still attached; for
    // a node without a parent that argument is null.
    if (OSG::NodeRecPtr node = singleSelectedNode(*target, "You can only delete one subtree at once"))
        MODCMD::executeNodeDeleteSubtree(target, node->getParent(), node);
}

void CommandFactory::nodeAddLight()
{
    IOSGModel* target = model("nodeAddLight");
    ICommandFactoryDialogs* ask = dialogs("nodeAddLight");
    if (!target || !ask)
        return;
    const SetOfNodes selection = target->getSelectedNodes();
    // Same early test as in nodeDeleteSubtree: a lone null entry is reported rather than passed
    // over in silence.
    if (selection.size() == 1 && !*selection.begin()) {
        VLOG_WARN << "CommandFactory::nodeAddLight: Retrieving OSG Data from Sender failed!";
        return;
    }
    OSG::NodeRecPtr node = singleSelectedNode(*target, oneNodeOnly);
    if (!node)
        return;
    // The dialog opens only after the parent node is settled. What comes back already holds the
    // light core and its beacon, not just plain values.
    std::optional<ICommandFactoryDialogs::LightValues> light = ask->askNewLight();
    if (!light) {
        VLOG_WARN << "CommandFactory::nodeAddLight: Reading input from Dialog failed!";
        return;
    }
    MODCMD::executeNodeAddLight(target, node, light->name, light->lightType, light->core, light->beacon);
}

void CommandFactory::nodeShow()
{
    if (IOSGModel* target = model("nodeShow"))
        for (const OSG::NodeRecPtr& node : target->getSelectedNodes())
            MODCMD::executeNodeShow(target, node);
}

void CommandFactory::nodeShowAll()
{
    // Starts from the file root node and not from the scene node or the selection.
    if (IOSGModel* target = model("nodeShowAll"))
        MODCMD::executeFileRootShowAll(target, target->getFileRootNode());
}

void CommandFactory::nodeHide()
{
    if (IOSGModel* target = model("nodeHide"))
        for (const OSG::NodeRecPtr& node : target->getSelectedNodes())
            MODCMD::executeNodeHide(target, node);
}

void CommandFactory::nodeSetTravMask(OSG::UInt32 travMask, bool addToParents)
{
    IOSGModel* target = model("nodeSetTravMask");
    if (!target)
        return;
    for (const OSG::NodeRecPtr& node : target->getSelectedNodes()) {
        // Skipped before beginMacro, so a null entry leaves no empty macro on the undo stack.
        if (!node)
            continue;
        beginMacro("nodeSetTravMask");
        MODCMD::executeNodeSetTravMask(target, node, travMask);
        // The node's own mask is replaced, but ancestors only gain bits: with travMask 0x4 a
        // parent at 0x3 becomes 0x7. The walk runs up to the node that has no parent, and these
        // commands fall into the same macro, so one undo restores the node and its ancestors
        // together.
        if (addToParents)
            for (OSG::Node* parent = node->getParent(); parent; parent = parent->getParent())
                target->executeCommand(new MODCMD::NodeSetTravMask(parent, parent->getTravMask() | travMask));
        endMacro();
    }
}

void CommandFactory::nodeSetTravMask(OSG::NodeRecPtr node, OSG::UInt32 travMask)
{
    if (IOSGModel* target = model("nodeSetTravMask"))
        MODCMD::executeNodeSetTravMask(target, node, travMask);
}

void CommandFactory::nodeAddTravMask(OSG::NodeRecPtr node, OSG::UInt32 travMask)
{
    IOSGModel* target = model("nodeAddTravMask");
    if (!target)
        return;
    if (!node) {
        VLOG_WARN << "CommandFactory::nodeAddTravMask: No node given.";
        return;
    }
    // The bits are merged here and the result is set as a whole: a node at 0x5 with travMask 0x2
    // gets 0x7.
    MODCMD::executeNodeSetTravMask(target, node, node->getTravMask() | travMask);
}

void CommandFactory::subTreeSetTravMask(OSG::NodeRecPtr root, OSG::UInt32 travMask, OSG::UInt32 keptBits)
{
    IOSGModel* target = model("subTreeSetTravMask");
    if (!target)
        return;
    // This test must stay ahead of beginMacro; returning after it would leave the macro open.
    if (!root) {
        VLOG_WARN << "CommandFactory::subTreeSetTravMask: No root node given.";
        return;
    }
    beginMacro("subTreeSetTravMask");
    // An explicit queue instead of recursion, so the depth of the tree does not use up the call
    // stack. It holds RecPtrs, which keep waiting nodes alive.
    std::deque<OSG::NodeRecPtr> queue{root};
    while (!queue.empty()) {
        OSG::NodeRecPtr node = queue.front();
        queue.pop_front();
        // The kept bits are taken from the mask the node has before the command runs. Example: old
        // mask 0x6, keptBits 0x3 and travMask 0x10 give 0x10 | 0x2 = 0x12; with keptBits 0 the
        // node ends up with exactly travMask.
        MODCMD::executeNodeSetTravMask(target, node, travMask | (node->getTravMask() & keptBits));
        for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i)
            queue.push_back(node->getChild(i));
    }
    endMacro();
}

void CommandFactory::nodeAdd()
{
    IOSGModel* target = model("nodeAdd");
    ICommandFactoryDialogs* ask = dialogs("nodeAdd");
    if (!target || !ask)
        return;
    OSG::NodeRecPtr node = singleSelectedNode(*target, oneNodeOnly);
    if (!node)
        return;
    std::optional<ICommandFactoryDialogs::NewNodeValues> values = ask->askNewNode();
    if (!values)
        return;
    // A cancelled dialog returns quietly above, whereas a confirmed one without a core type is
    // logged. An empty name is not refused here.
    if (values->coreType.empty()) {
        VLOG_WARN << "CommandFactory::nodeAdd: No core type chosen; nothing added.";
        return;
    }
    MODCMD::executeNodeAddNode(target, values->name, values->coreType, node);
}

void CommandFactory::nodeGroupUnderNewNode(const OSG::FieldContainerType& coreType)
{
    IOSGModel* target = model("nodeGroupUnderNewNode");
    if (!target)
        return;
    // Checked before anything is created, because the new container is later cast to a NodeCore,
    // and for another type that cast would yield null.
    if (!coreType.isNodeCore()) {
        VLOG_WARN << "Requested Field Container type (" << coreType.getName() << ") is not a Node Core type.";
        return;
    }
    const SetOfNodes selection = target->getSelectedNodes();
    if (selection.empty())
        return;
    std::vector<OSG::NodeRecPtr> nodes;
    // All selected nodes are checked before the group is created, so one refused node cancels the
    // whole request and no half-filled group remains. The name test refuses any node with one of
    // these names, wherever it sits in the tree.
    for (const OSG::NodeRecPtr& node : selection) {
        const std::string name = OSGU::getNodeName(node);
        if (name == "ROOT" || name == "RENDER_ROOT" || name == "APPEARANCE" || name == "FILE_ROOT" || name == "SCENE") {
            VLOG_WARN << "nodeGroupUnderNewNode: one of the selected nodes is a parent of the scene node";
            return;
        }
        // Catches the layout nodes by asking about the node itself, so it does not depend on the
        // names tested above.
        if (MODCMD::isLayoutNode(*target, node)) {
            VLOG_WARN << "nodeGroupUnderNewNode: one of the selected nodes belongs to the model's fixed layout";
            return;
        }
        nodes.push_back(node);
    }
    // The factory creates the core from the type's name. The local RecPtr holds it until setCore
    // hands it to the group node.
    OSG::FieldContainerRecPtr core = OSG::FieldContainerFactory::the()->createContainer(coreType.getName().c_str());
    OSG::NodeRecPtr group = OSG::Node::create();
    group->setCore(dynamic_cast<OSG::NodeCore*>(core.get()));
    // The group has to be in the scene before nodes are moved into it. Undo runs in reverse order:
    // the first step moves the nodes back out, the second removes the then empty group.
    MODCMD::executeNodeAddChild(target, target->getSceneNode(), group);
    MODCMD::executeNodeReparent(target, group, nodes);
}

void CommandFactory::nodeGroupUnderGroupNode()
{
    nodeGroupUnderNewNode(OSG::Group::getClassType());
}

void CommandFactory::nodeGroupUnderComponentTransformNode()
{
    nodeGroupUnderNewNode(OSG::ComponentTransform::getClassType());
}

void CommandFactory::nodeGroupUnderTransformNode()
{
    nodeGroupUnderNewNode(OSG::Transform::getClassType());
}

void CommandFactory::editLight()
{
    IOSGModel* target = model("editLight");
    ICommandFactoryDialogs* ask = dialogs("editLight");
    if (!target || !ask)
        return;
    OSG::NodeRecPtr node = singleSelectedNode(*target, oneNodeOnly);
    if (!node)
        return;
    // The cast accepts any class derived from Light and gives null for every other core, also for
    // a node without a core.
    auto* light = dynamic_cast<OSG::Light*>(node->getCore());
    if (!light) {
        VLOG_WARN << "CommandFactory::lightEdit: Selected node is not a light node.";
        return;
    }
    const std::string name = OSGU::getNodeName(node);
    // The placeholder only replaces an empty name in the call to the dialog; the name handed to
    // the command is the one the dialog returns.
    std::optional<ICommandFactoryDialogs::LightValues> values =
        ask->askEditLight(light, name.empty() ? "No Name Set" : name);
    if (!values) {
        VLOG_WARN << "CommandFactory::nodeEditLight: Reading input from Dialog canceled!";
        return;
    }
    // The dialog can return values and still lack the core or the beacon. The command is given
    // both, so nothing is changed unless both exist.
    if (!values->core || !values->beacon) {
        VLOG_WARN << "CommandFactory::editLight: The new lightcore or beacon is not created!";
        return;
    }
    MODCMD::executeLightEdit(target, values->name, values->lightType, node, values->core, values->beacon);
}

void CommandFactory::createCamera()
{
    IOSGModel* target = model("createCamera");
    ICommandFactoryDialogs* ask = dialogs("createCamera");
    if (!target || !ask)
        return;
    std::optional<ICommandFactoryDialogs::CameraValues> values = ask->askCamera();
    if (!values)
        return;
    // Only index 0 (perspective) and 1 (orthographic) are known; anything else is refused before a
    // command is built.
    if (values->typeIndex != 0 && values->typeIndex != 1) {
        VLOG_WARN << "CommandFactory::createCamera: Unknown camera type.";
        return;
    }
    const bool orthographic = values->typeIndex == 1;
    // The unique_ptr owns the command while it is being filled; release() at the end hands it to
    // executeCommand, after which it must not be touched here.
    auto command = std::make_unique<MODCMD::CameraCreate>();
    command->setNode(target->getRootNode());
    command->setName(values->name);
    command->setNear(static_cast<float>(values->nearPlane));
    command->setFar(static_cast<float>(values->farPlane));
    command->setHorizontalSize(static_cast<float>(values->orthographicHorizontalSize));
    command->setVerticalSize(static_cast<float>(values->orthographicVerticalSize));
    // Degrees to radians: 60 / 360 * 2 * 3.1415926535 is about 1.0472. The field of view and the
    // orthographic sizes are set for both camera types; only the aspect and the type depend on the
    // choice.
    command->setFov(static_cast<float>(values->perspectiveFovDegrees / 360.0 * 2.0 * 3.1415926535));
    // Each camera type takes the aspect entered for it.
    command->setAspect(static_cast<float>(orthographic ? values->orthographicAspect : values->perspectiveAspect));
    command->setType(orthographic ? 1 : 0);
    target->executeCommand(command.release());
}

void CommandFactory::nodeSelectedNodesSet(SetOfNodes nodes)
{
    if (IOSGModel* target = model("nodeSelectedNodesSet"))
        MODCMD::executeSelectedNodesSet(target, nodes);
}

void CommandFactory::geometryOptimize()
{
    IOSGModel* target = model("geometryOptimize");
    ICommandFactoryDialogs* ask = dialogs("geometryOptimize");
    if (!target || !ask)
        return;
    std::optional<ICommandFactoryDialogs::OptimizeValues> values = ask->askOptimize();
    // The selection is read after the dialog has closed, so it is the one current at that moment.
    // Several nodes are allowed, and an empty selection is not refused here but passed on.
    if (values)
        MODCMD::executeGeometryOptimize(target, values->options, target->getSelectedNodes(), values->recurse);
}

// `target` and `parent` are output parameters and may be used only when a value is returned;
// otherwise either can be null. `ask` is a pointer to a virtual member, so the call reaches
// whichever dialogs object is set.
template <class Values>
std::optional<Values> CommandFactory::askPrimitive(const char* request,
                                                   std::optional<Values> (ICommandFactoryDialogs::*ask)(),
                                                   IOSGModel*& target, OSG::NodeRecPtr& parent) const
{
    target = model(request);
    // Each step runs only if the one before succeeded. A missing model is therefore logged once,
    // without a second entry about dialogs, and the dialog does not open unless there is a parent
    // to add to.
    ICommandFactoryDialogs* asker = target ? dialogs(request) : nullptr;
    parent = asker ? singleSelectedNode(*target, oneNodeOnly) : nullptr;
    if (!parent)
        return std::nullopt;
    return (asker->*ask)();
}

void CommandFactory::geometryCreateSimplePlane()
{
    const char* request = "geometryCreateSimplePlane";
    IOSGModel* target;
    OSG::NodeRecPtr parent;
    // askPrimitive assigns target and parent before they are read. In the condition below, !v must
    // come first, since the range checks read the value; evaluation stops at the first bad count,
    // so hor 0 with ver 2000 logs only hor.
    auto v = askPrimitive(request, &ICommandFactoryDialogs::askPlane, target, parent);
    if (!v || !countInRange(request, "hor", v->hor, MinSegments, MaxSegments)
        || !countInRange(request, "ver", v->ver, MinSegments, MaxSegments))
        return;
    MODCMD::executeGeometryCreateSimplePlane(target, parent, static_cast<float>(v->xSize), static_cast<float>(v->ySize),
                                             u16(v->hor), u16(v->ver));
}

void CommandFactory::geometryCreateSimpleBox()
{
    const char* request = "geometryCreateSimpleBox";
    IOSGModel* target;
    OSG::NodeRecPtr parent;
    auto v = askPrimitive(request, &ICommandFactoryDialogs::askBox, target, parent);
    if (!v || !countInRange(request, "hor", v->hor, MinSegments, MaxSegments)
        || !countInRange(request, "ver", v->ver, MinSegments, MaxSegments)
        || !countInRange(request, "depth", v->depth, MinSegments, MaxSegments))
        return;
    // Here `depth` is a segment count along the third axis with the limits of hor and ver, unlike
    // the subdivision depth of the sphere.
    MODCMD::executeGeometryCreateSimpleBox(
        target, parent, {static_cast<float>(v->xSize), static_cast<float>(v->ySize), static_cast<float>(v->zSize)},
        u16(v->hor), u16(v->ver), u16(v->depth));
}

void CommandFactory::geometryCreateSimpleCone()
{
    const char* request = "geometryCreateSimpleCone";
    IOSGModel* target;
    OSG::NodeRecPtr parent;
    auto v = askPrimitive(request, &ICommandFactoryDialogs::askCone, target, parent);
    if (!v || !countInRange(request, "sides", v->sides, MinSides, MaxSides))
        return;
    // The flags are side, then bottom; both are bool, so swapping them would still compile.
    MODCMD::executeGeometryCreateSimpleCone(target, parent, static_cast<float>(v->height),
                                            static_cast<float>(v->botRadius), u16(v->sides), {v->doSide, v->doBottom});
}

void CommandFactory::geometryCreateSimpleCylinder()
{
    const char* request = "geometryCreateSimpleCylinder";
    IOSGModel* target;
    OSG::NodeRecPtr parent;
    auto v = askPrimitive(request, &ICommandFactoryDialogs::askCylinder, target, parent);
    if (!v || !countInRange(request, "sides", v->sides, MinSides, MaxSides))
        return;
    // The order is side, top, bottom, with the top flag between the two that the cone has.
    MODCMD::executeGeometryCreateSimpleCylinder(target, parent, static_cast<float>(v->height),
                                                static_cast<float>(v->radius), u16(v->sides),
                                                {v->doSide, v->doTop, v->doBottom});
}

void CommandFactory::geometryCreateSimpleTorus()
{
    const char* request = "geometryCreateSimpleTorus";
    IOSGModel* target;
    OSG::NodeRecPtr parent;
    auto v = askPrimitive(request, &ICommandFactoryDialogs::askTorus, target, parent);
    if (!v || !countInRange(request, "sides", v->sides, MinSides, MaxSides)
        || !countInRange(request, "rings", v->rings, MinSides, MaxSides))
        return;
    // Inner radius before outer and sides before rings: each pair shares one type, so the compiler
    // would not notice a swap.
    MODCMD::executeGeometryCreateSimpleTorus(target, parent, static_cast<float>(v->innerRadius),
                                             static_cast<float>(v->outerRadius), u16(v->sides), u16(v->rings));
}

void CommandFactory::geometryCreateSimpleSphere()
{
    const char* request = "geometryCreateSimpleSphere";
    IOSGModel* target;
    OSG::NodeRecPtr parent;
    auto v = askPrimitive(request, &ICommandFactoryDialogs::askSphere, target, parent);
    // Zero is valid here, unlike for the other counts: it is the unsubdivided sphere with 10 * 1 +
    // 2 = 12 vertices. The upper limit of 8 gives 10 * 65536 + 2 = 655362, and each further step
    // would make that about four times as many.
    if (!v || !countInRange(request, "depth", v->depth, 0, MaxSphereDepth))
        return;
    MODCMD::executeGeometryCreateSimpleSphere(target, parent, static_cast<float>(v->radius), u16(v->depth));
}
