/*
 * Frames each redo and undo the same way: the derived command changes the scene, the drawn copies
 * of the parts it then holds are released, and the events go out last. The posting functions meet
 * in postModelEvents, which locks the weakly held model, asks it for its event system and stamps
 * each event before dispatch. Derived commands supply the scene changes and override the defaults
 * that do not fit them.
 */
#include "ModelCommand.h"

#include "EventSystem.h"
#include "IOSGModel.h"
#include "Logger.h"
#include "OSGDrawnCopies.h"
#include "OSGReachableSize.h"

namespace MODCMD {

ModelCommand::ModelCommand()
{
    setText(QObject::tr("Unknown"));
}

ModelCommand::~ModelCommand() = default;

void ModelCommand::redo()
{
    applyRedoChanges();
    // heldParts is asked after the change, because what hangs outside the scene differs between a
    // redo and an undo.
    OSG::releaseDrawnCopies(heldParts());
    afterRedo();
}

void ModelCommand::undo()
{
    applyUndoChanges();
    OSG::releaseDrawnCopies(heldParts());
    afterUndo();
}

bool ModelCommand::isUndoable()
{
    return false;
}

bool ModelCommand::setModel(std::shared_ptr<IOSGModel> model)
{
    if (!model) {
        VLOG_WARN << "ModelCommand::setModel: Invalid Model";
        return false;
    }
    m_model = model;
    return true;
}

std::shared_ptr<IOSGModel> ModelCommand::getModel()
{
    std::shared_ptr<IOSGModel> model = m_model.lock();
    if (!model)
        VLOG_WARN << "ModelCommand::getModel: Invalid Model";
    return model;
}

bool ModelCommand::afterRedo()
{
    return postModelEvents({ModelEvent::initKind0(0), ModelEvent::initKind2()});
}

bool ModelCommand::afterUndo()
{
    return postModelEvents({ModelEvent::initKind0(0), ModelEvent::initKind2()});
}

bool ModelCommand::keepsUndoHistory()
{
    return false;
}

bool ModelCommand::prepare()
{
    return true;
}

std::size_t ModelCommand::heldBytes() const
{
    return OSG::getReachableBinSize(heldParts());
}

std::vector<const OSG::FieldContainer*> ModelCommand::heldParts() const
{
    return {};
}

bool ModelCommand::postContentChanged()
{
    return postModelEvents({ModelEvent::initKind0(0)});
}

bool ModelCommand::postSelectionChanged()
{
    return postModelEvents({ModelEvent::initKind2()});
}

bool ModelCommand::postModelEvents(std::initializer_list<ModelEvent> events)
{
    // The shared pointer is held through the loop, so the model cannot go away while its events
    // are dispatched.
    std::shared_ptr<IOSGModel> model = getModel();
    EventSystem* eventSystem = model ? model->getEventSystem() : nullptr;
    if (!eventSystem)
        return false;
    // Each event is copied, since the elements of an initializer_list are const and the identifier
    // has to be written.
    for (ModelEvent event : events) {
        event.setModelId(model->getId());
        eventSystem->dispatch(event);
    }
    return true;
}

std::vector<const OSG::FieldContainer*> ModelCommand::detachedOf(const std::vector<OSG::NodeRecPtr>& nodes)
{
    std::vector<const OSG::FieldContainer*> detached;
    // Empty entries are skipped, so a command may pass a node it has not made yet. The result
    // holds plain pointers that keep nothing alive.
    for (const OSG::NodeRecPtr& node : nodes)
        if (node && !node->getParent())
            detached.push_back(node);
    return detached;
}

} // namespace MODCMD
