#pragma once
// One named action of an action handler, as handed to the input mapper.

#include <string>

namespace HI {

class ActionHandler;

struct ActionDescription
{
    enum Mode : int
    {
        Plain = 0,      // delivered through ActionHandler::dispatchAction
        Continuous = 1, // delivered as start, in-progress and end of a drag
    };

    ActionDescription(int id, const std::string& name, int mode, ActionHandler* handler)
        : id(id)
        , name(name)
        , handler(handler)
        , mode(mode)
    {}

    int id;           // unique within its handler
    std::string name; // as shown and stored in mapping files
    ActionHandler* handler;
    int mode;
};

} // namespace HI
