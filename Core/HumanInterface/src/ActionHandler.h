#pragma once
// Base of every object that receives named actions from an input mapper: plain actions and the
// start, progress and end of a drag. The input mapper calls the dispatch operations; receivers
// override the handling ones, which decline by default.

#include <string>

class QEvent;

namespace HI {

class ActionHandler
{
public:
    explicit ActionHandler(const std::string& name);
    virtual ~ActionHandler();

    virtual bool dispatchAction(int actionId, int x, int y, QEvent* event);
    virtual bool handleAction(int actionId, int x, int y, QEvent* event);
    virtual bool dispatchStartAction(int actionId, int x, int y, QEvent* event);
    virtual bool startAction(int actionId, int x, int y, QEvent* event);
    virtual bool dispatchInAction(int actionId, int x, int y, QEvent* event);
    virtual bool inAction(int actionId, int x, int y, QEvent* event);
    virtual bool dispatchEndAction(int actionId, int x, int y, QEvent* event);
    virtual bool endAction(int actionId, int x, int y, QEvent* event);

    // Names the handler's input mappers and tells their mapping files apart.
    const std::string& getName() const { return m_name; }

private:
    std::string m_name;
};

} // namespace HI
