/*
 * Receives each dispatched input step and passes it unchanged to the matching overridable handler,
 * whose answer goes back to the caller.
 */
#include "ActionHandler.h"

namespace HI {

ActionHandler::ActionHandler(const std::string& name)
    : m_name(name)
{}

ActionHandler::~ActionHandler() = default;

bool ActionHandler::dispatchAction(int actionId, int x, int y, QEvent* event)
{
    return handleAction(actionId, x, y, event);
}

bool ActionHandler::handleAction(int, int, int, QEvent*)
{
    return false;
}

bool ActionHandler::dispatchStartAction(int actionId, int x, int y, QEvent* event)
{
    return startAction(actionId, x, y, event);
}

bool ActionHandler::startAction(int, int, int, QEvent*)
{
    // InputMapper counts a continuous action as running only after true, so this default keeps it
    // out.
    return false;
}

bool ActionHandler::dispatchInAction(int actionId, int x, int y, QEvent* event)
{
    return inAction(actionId, x, y, event);
}

bool ActionHandler::inAction(int, int, int, QEvent*)
{
    return false;
}

bool ActionHandler::dispatchEndAction(int actionId, int x, int y, QEvent* event)
{
    return endAction(actionId, x, y, event);
}

bool ActionHandler::endAction(int, int, int, QEvent*)
{
    // With false, InputMapper leaves the action among its running ones.
    return false;
}

} // namespace HI
