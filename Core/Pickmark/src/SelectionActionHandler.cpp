/*
 * Turns action ids from an input mapper into selection commands on the model. handleAction sends
 * the four pick ids to pickAction, which casts a ray through pick and chooses a command by the
 * result, and the two traverse ids to walkAction, which moves each selected node with
 * SelectionWalk. The selection lives in the model and is read afresh when needed; the handler
 * itself holds only the viewer and the model.
 */
#include "SelectionActionHandler.h"

#include "IOSGModel.h"
#include "IOSGViewer.h"
#include "SelectedNodesAdd.h"
#include "SelectedNodesRemove.h"
#include "SelectedNodesSet.h"
#include "SelectionWalk.h"

#include "OSGCamera.h"
#include "OSGIntersectAction.h"
#include "OSGLine.h"
#include "OSGViewport.h"

namespace HI {

SelectionActionHandler::SelectionActionHandler(const std::string& name, IOSGViewer* viewer,
                                               std::shared_ptr<IOSGModel> model)
    : ActionHandler(name)
    , m_viewer(viewer)
    , m_model(std::move(model))
{}

SelectionActionHandler::~SelectionActionHandler()
{
    m_model.reset();
}

void SelectionActionHandler::setModel(std::shared_ptr<IOSGModel> model)
{
    m_model = std::move(model);
}

std::shared_ptr<IOSGModel> SelectionActionHandler::getModel()
{
    return m_model;
}

bool SelectionActionHandler::handleAction(int actionId, int x, int y, QEvent*)
{
    // pickAction and walkAction use the model without a test of their own and rely on this one.
    if (!m_model)
        return false;
    switch (actionId) {
    case PickSelection:
    case PickSelectionAddNode:
    case PickSelectionRemoveNode:
    case PickSelectionToggleNode:
        return pickAction(actionId, x, y);
    case TraverseSelectionToNextGeoNode:
    case TraverseSelectionToPrevGeoNode:
        return walkAction(actionId);
    default:
        return false;
    }
}

OSG::Node* SelectionActionHandler::pick(int x, int y, bool& valid)
{
    valid = false;
    OSG::Viewport* viewport = m_viewer ? m_viewer->getViewport() : nullptr;
    OSG::Camera* camera = viewport ? viewport->getCamera() : nullptr;
    // The scene content: the tool branch beside it holds gizmos, handles, beacons and the
    // selection highlight, which must not be picked in place of what they mark.
    OSG::NodeRecPtr content = m_model ? m_model->getFileRootNode() : OSG::NodeRecPtr();
    OSG::IntersectActionRefPtr action(OSG::IntersectAction::create());
    if (!camera || !content || !action)
        return nullptr;
    // Set before the ray is cast: from here on a null result means a miss, not a missing camera or
    // scene.
    valid = true;

    OSG::Line ray;
    camera->calcViewRay(ray, x, y, *viewport);
    // The ray is in world space; the action starts in the frame of the content's parent.
    if (OSG::Node* parent = content->getParent()) {
        // With a parent moved by +10 along x, a world ray starting at x = 12 becomes one starting
        // at x = 2. If the matrix has no inverse, the ray stays as it is.
        OSG::Matrix toParent;
        if (parent->getToWorld().inverse(toParent))
            ray.transform(toParent);
    }
    // The length limit is so large that distance does not exclude a hit in practice.
    action->setLine(ray, 1e30f);
    action->apply(content);
    return action->didHit() ? action->getHitObject() : nullptr;
}

bool SelectionActionHandler::pickAction(int actionId, int x, int y)
{
    bool valid = false;
    OSG::Node* hit = pick(x, y, valid);
    // Without a view or scene nothing can be said about the click, so even a plain pick leaves the
    // selection alone.
    if (!valid)
        return false;
    if (!hit) {
        // A miss empties the selection for a plain pick only; adding, removing or toggling
        // nothing keeps the selection the user built.
        if (actionId == PickSelection)
            MODCMD::executeSelectedNodesSet(m_model.get(), SetOfNodes());
        return false;
    }

    SetOfNodes picked;
    picked.insert(OSG::NodeRecPtr(hit));
    switch (actionId) {
    case PickSelection:
        MODCMD::executeSelectedNodesSet(m_model.get(), picked);
        break;
    case PickSelectionAddNode:
        MODCMD::executeSelectedNodesAdd(m_model.get(), picked);
        break;
    case PickSelectionRemoveNode:
        MODCMD::executeSelectedNodesRemove(m_model.get(), picked);
        break;
    // Only the toggle id gets here, since handleAction passes on just the four pick ids. With A
    // and B selected, a click on B leaves A, and a second click on B brings it back.
    default: { // toggle
        SetOfNodes selection = m_model->getSelectedNodes();
        if (selection.find(OSG::NodeRecPtr(hit)) == selection.end())
            MODCMD::executeSelectedNodesAdd(m_model.get(), picked);
        else
            MODCMD::executeSelectedNodesRemove(m_model.get(), picked);
        break;
    }
    }
    return true;
}

bool SelectionActionHandler::walkAction(int actionId)
{
    const SetOfNodes selection = m_model->getSelectedNodes();
    if (selection.empty())
        return false;
    SetOfNodes result;
    // A node with nothing further to walk to yields itself and so stays selected. Two nodes that
    // reach the same object merge into one entry, so the selection can shrink.
    for (const OSG::NodeRecPtr& node : selection) {
        OSG::Node* next = actionId == TraverseSelectionToNextGeoNode ? SelectionWalk::nextGeometryObject(node)
                                                                     : SelectionWalk::previousGeometryObject(node);
        result.insert(OSG::NodeRecPtr(next));
    }
    MODCMD::executeSelectedNodesSet(m_model.get(), result);
    return true;
}

} // namespace HI
