#pragma once
// Every model command there is, for the test tables that every command must join: the concrete
// classes among those the headers of src/ModelCommands declare. The build lists those classes
// (ModelCommandHeaders.h), so a new command is in this list without anyone adding it.

#include <string>
#include <typeindex>
#include <vector>

namespace CommandTest {

struct CommandClass
{
    std::string name;
    std::type_index type;
    // Tells the undo budget what it keeps (its heldParts is not ModelCommand's, which names none).
    bool weighsWhatItKeeps;
};

// The concrete model commands, by the names of their headers.
std::vector<CommandClass> modelCommandClasses();

} // namespace CommandTest
