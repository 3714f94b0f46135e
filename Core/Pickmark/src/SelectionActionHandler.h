#pragma once
// The action receiver of the selection plug-in, one per viewer: picks the node under the mouse by
// casting the view ray into the model's scene content and replaces, extends, reduces or toggles the
// model's node selection with it, or walks every selected node to the next or previous geometry
// object. Every change runs as an undoable model command.

#include "ActionHandler.h"

#include "OSGNode.h"

#include <memory>
#include <string>

class IOSGModel;
class IOSGViewer;

namespace HI {

class SelectionActionHandler : public ActionHandler
{
public:
    enum Action : int
    {
        PickSelection = 0,
        PickSelectionAddNode = 1,
        PickSelectionRemoveNode = 2,
        PickSelectionToggleNode = 3,
        TraverseSelectionToNextGeoNode = 10,
        TraverseSelectionToPrevGeoNode = 11,
    };

    SelectionActionHandler(const std::string& name, IOSGViewer* viewer, std::shared_ptr<IOSGModel> model);
    ~SelectionActionHandler() override;

    // True when the action changed the selection or ran a walk; false without a model, for a pick
    // that hit nothing and for ids the handler does not know.
    bool handleAction(int actionId, int x, int y, QEvent* event) override;

    // An empty model releases the one held; every action then returns false.
    virtual void setModel(std::shared_ptr<IOSGModel> model);
    virtual std::shared_ptr<IOSGModel> getModel();

    // The node whose geometry the view ray through window pixel (x, y) meets first, searched in
    // the model's scene content only (the tool branch with its handles and highlights is not
    // pickable). Null for a miss, and when the viewer, its camera or the model's nodes are missing;
    // `valid` tells these apart.
    OSG::Node* pick(int x, int y, bool& valid);

private:
    bool pickAction(int actionId, int x, int y);
    bool walkAction(int actionId);

    IOSGViewer* m_viewer;
    std::shared_ptr<IOSGModel> m_model;
};

} // namespace HI
