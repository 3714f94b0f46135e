/*
 * Keeps one ViewerNavigation per attached render view and hands view resets to the one that
 * belongs to the viewer. The list of attachments is the shared state: attaching and resetting
 * first purge entries whose widget has died. Destroying an entry removes its input mapper, which
 * announces a change that comes back through handleEvent and walks the same list. Entries
 * therefore leave the list before they are destroyed.
 */
#include "TrackballNavigation.h"

#include "EventSystem.h"
#include "HIInputMapper.h"
#include "IKernel.h"
#include "IOSGViewer.h"
#include "Logger.h"
#include "ViewerNavigation.h"

#include <QWidget>

#include <algorithm>

const boost::uuids::uuid& TrackballNavigation::classId()
{
    static const boost::uuids::uuid id = {
        {0x7e, 0x90, 0xe8, 0xab, 0x38, 0xc0, 0x4a, 0x7e, 0xb7, 0x62, 0xf9, 0x30, 0x00, 0x71, 0x51, 0x99}};
    return id;
}

TrackballNavigation::TrackballNavigation(const PluginRegistration* registration, IKernel* kernel,
                                         const PluginInstanceInfo* info)
    : Plugin(registration, kernel, info)
    , EventHandler(kernel ? kernel->getEventSystem() : nullptr, "Navigation", EventType::InputMappersChanged)
{
    // Other listeners (the bindings page) take the change event for themselves: hear it first.
    if (EventSystem* events = kernel ? kernel->getEventSystem() : nullptr)
        events->moveHandler(EventSystem::First, this);
}

TrackballNavigation::~TrackballNavigation()
{
    // Each removal announces the change; nothing is left to move by then.
    while (!m_viewers.empty()) {
        // Ownership moves to a local, so the entry dies at the end of this pass, after pop_back; a
        // nested keepMappersLast never meets a half-destroyed one.
        std::unique_ptr<ViewerNavigation> last = std::move(m_viewers.back());
        m_viewers.pop_back();
    }
}

ViewerNavigation* TrackballNavigation::findNavigation(QWidget* renderView) const
{
    // A dead widget reads as null, so without the renderView test a null argument would match a
    // stale attachment.
    for (const std::unique_ptr<ViewerNavigation>& navigation : m_viewers)
        if (renderView && navigation->getRenderView() == renderView)
            return navigation.get();
    return nullptr;
}

void TrackballNavigation::dropDeadViews()
{
    for (auto it = m_viewers.begin(); it != m_viewers.end();) {
        if ((*it)->getRenderView()) {
            ++it;
            continue;
        }
        std::unique_ptr<ViewerNavigation> dead = std::move(*it);
        // The iterator is renewed before `dead` is destroyed at the end of the pass; the change
        // that announces only reads the list, so the iterator stays valid.
        it = m_viewers.erase(it);
    }
}

void TrackballNavigation::attachNavigator(const std::string& viewerName, QWidget* renderView, IOSGViewer* viewer)
{
    dropDeadViews();
    if (!renderView || !viewer || !viewer->getNavigator()) {
        VLOG_WARN << "Navigation: viewer '" << viewerName << "' has no render view with a navigator; it gets none.";
        return;
    }
    if (findNavigation(renderView)) {
        VLOG_INFO << "Navigation: viewer '" << viewerName << "' is attached already.";
        return;
    }
    m_viewers.push_back(std::make_unique<ViewerNavigation>(m_kernel, renderView, viewer));
    // While the constructor made the mapper, the entry was not yet in the list, so it has to be
    // moved explicitly now.
    keepMappersLast();
    VLOG_INFO << "Navigation attached to viewer '" << viewerName << "'.";
}

void TrackballNavigation::detachNavigator(QWidget* renderView)
{
    auto it = std::find_if(m_viewers.begin(), m_viewers.end(),
                           [renderView](const auto& navigation) { return navigation->getRenderView() == renderView; });
    if (!renderView || it == m_viewers.end())
        return;
    // Out of the list before the mapper goes, so the change it announces finds only live ones.
    std::unique_ptr<ViewerNavigation> detached = std::move(*it);
    m_viewers.erase(it);
}

void TrackballNavigation::resetView(IOSGViewer* viewer, OSG::Vec3f viewDirection, OSG::Vec3f upDirection)
{
    // Otherwise a stale entry with the same viewer pointer could match first and end the search
    // before the live one.
    dropDeadViews();
    for (const std::unique_ptr<ViewerNavigation>& navigation : m_viewers)
        if (viewer && navigation->getViewer() == viewer) {
            navigation->reset(viewDirection, upDirection);
            return;
        }
    VLOG_DEBUG << "Navigation: a viewer without navigation keeps its view.";
}

bool TrackballNavigation::handleEvent(Event& event)
{
    if (event.type == EventType::InputMappersChanged)
        keepMappersLast();
    return false;
}

void TrackballNavigation::keepMappersLast()
{
    EventSystem* events = m_kernel ? m_kernel->getEventSystem() : nullptr;
    if (!events)
        return;
    // Moving in list order keeps the attachments' own order: X, A, Y, B becomes X, Y, B, A and
    // then X, Y, A, B.
    for (const std::unique_ptr<ViewerNavigation>& navigation : m_viewers)
        if (HI::InputMapper* mapper = navigation->getInputMapper())
            events->moveHandler(EventSystem::Last, mapper);
}
