/*
 * Creates a selection action handler for each viewer that asks, registers it with the kernel's
 * input mapper registry and keeps it in one list. createInputMapper fills that list, releaseModels
 * goes through it to make the handlers drop their models, and the destructor deletes what it
 * holds. A handler's model can therefore go long before the handler does. Without a kernel or its
 * registry createInputMapper logs an error and returns null.
 */
#include "Pickmark.h"

#include "HIManager.h"
#include "IKernel.h"
#include "Logger.h"
#include "SelectionActionHandler.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>

#include <new>

// The icons compiled into this library (outside any namespace, as Qt requires).
static void registerSelectionIcons()
{
    Q_INIT_RESOURCE(SelectionMedia);
}

const boost::uuids::uuid& Pickmark::classId()
{
    static const boost::uuids::uuid id = {
        {0x91, 0x5d, 0xbd, 0xfb, 0xf0, 0x1a, 0x48, 0xa8, 0x9c, 0xcb, 0xd3, 0x4d, 0xb2, 0x55, 0x7e, 0x39}};
    return id;
}

Pickmark::Pickmark(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
    : QObject()
    , QtInteraction()
    , Plugin(registration, kernel, info)
    , EventHandler(kernel ? kernel->getEventSystem() : nullptr, "Pickmark", EventType::Model)
{
    // Has to run before the icon is built, because a path starting with ":/" is looked up among
    // the registered resources.
    registerSelectionIcons();
    m_toolBar = new QToolBar();
    m_toggleAction = m_toolBar->addAction(QIcon(":/SelectionMedia/PkButton.png"), "Toggle Selection Mode On/Off");
    m_toggleAction->setStatusTip(tr("Toggle Selection Mode"));
    m_toggleAction->setCheckable(true);
    connect(m_toggleAction, &QAction::triggered, this, &Pickmark::handleToggle);
    addToolBar(m_toolBar);
}

Pickmark::~Pickmark()
{
    HIManager* registry = m_kernel ? m_kernel->getInputMapperRegistry() : nullptr;
    for (HI::ActionHandler* handler : m_actionHandlers) {
        // The registry finds the mapper by its handler, so it must let go while the handler still
        // exists; deleting first would leave it a dangling pointer.
        if (registry)
            registry->removeInputMapper(handler);
        delete handler;
    }
    m_actionHandlers.clear();
    // The QPointer turns null if a parent has already deleted the tool bar; a parent that still
    // exists will delete it itself.
    if (m_toolBar && !m_toolBar->parent())
        delete m_toolBar.data();
}

void* Pickmark::queryInterface(const boost::uuids::uuid& interfaceId)
{
    // The cast selects the IPickmark subobject, whose address can differ from that of the whole
    // plug-in, so callers must cast the void pointer back to IPickmark and to no other base.
    return interfaceId == classId() ? static_cast<IPickmark*>(this) : nullptr;
}

HI::InputMapper* Pickmark::createInputMapper(QWidget* renderView, IOSGViewer* viewer, std::shared_ptr<IOSGModel> model,
                                             ConfigFileLocation)
{
    auto* handler = new (std::nothrow) HI::SelectionActionHandler("Selection", viewer, std::move(model));
    if (!handler) {
        VLOG_ERROR << "Pickmark::createInputMapper: Failed to create ActionHandler.";
        return nullptr;
    }
    // Listed before the registry is checked, so that the destructor also frees a handler whose
    // mapper was never created.
    m_actionHandlers.push_back(handler);

    using HI::SelectionActionHandler;
    const std::vector<HI::ActionDescription> actions = {
        {SelectionActionHandler::PickSelection, "PickSelection", HI::ActionDescription::Plain, handler},
        {SelectionActionHandler::PickSelectionAddNode, "PickSelectionAddNode", HI::ActionDescription::Plain, handler},
        {SelectionActionHandler::PickSelectionRemoveNode, "PickSelectionRemoveNode", HI::ActionDescription::Plain,
         handler},
        {SelectionActionHandler::PickSelectionToggleNode, "PickSelectionToggleNode", HI::ActionDescription::Plain,
         handler},
        {SelectionActionHandler::TraverseSelectionToNextGeoNode, "TraverseSelectionToNextGeoNode",
         HI::ActionDescription::Plain, handler},
        {SelectionActionHandler::TraverseSelectionToPrevGeoNode, "TraverseSelectionToPrevGeoNode",
         HI::ActionDescription::Plain, handler},
    };

    HIManager* registry = m_kernel ? m_kernel->getInputMapperRegistry() : nullptr;
    if (!registry) {
        VLOG_ERROR << "Pickmark::createInputMapper: Invalid HIManager.";
        return nullptr;
    }
    // The location passed by the caller is ignored; the bindings file is looked up here. A
    // non-null registry implies a non-null kernel.
    const ConfigFileLocation file = m_kernel->findConfigFile("Pickmark", "Selection.xml");
    return registry->createInputMapper(handler, actions, renderView, file);
}

void Pickmark::releaseModels()
{
    for (HI::ActionHandler* handler : m_actionHandlers)
        if (auto* selection = dynamic_cast<HI::SelectionActionHandler*>(handler))
            selection->setModel(nullptr);
}

bool Pickmark::handleEvent(Event&)
{
    return false;
}

void Pickmark::handleToggle() {}
