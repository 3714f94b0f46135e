#pragma once
// Every model command there is, for the test tables that every command must join: the concrete
// classes among those the headers of src/ModelCommands declare. The build lists those classes
// (ModelCommandHeaders.h), so a new command is in this list without anyone adding it.

#include "ModelCommandHeaders.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace CommandTest {

struct CommandClass
{
    std::string name;
    std::type_index type;
    // Tells the undo budget what it keeps (its heldBytes is not ModelCommand's, which says 0).
    bool weighsWhatItKeeps;
};

namespace detail {
template <class T>
void addIfCommand(std::vector<CommandClass>& classes, const char* name)
{
    if constexpr (std::is_base_of_v<MODCMD::IModelCommand, T> && !std::is_abstract_v<T>) {
        // The member's class is the one that declares it last along the bases.
        using NoneOwn = std::size_t (MODCMD::ModelCommand::*)() const;
        classes.push_back({name, typeid(T), !std::is_same_v<decltype(&T::heldBytes), NoneOwn>});
    }
}
} // namespace detail

// The concrete model commands, by the names of their headers.
inline std::vector<CommandClass> modelCommandClasses()
{
    std::vector<CommandClass> classes;
    using namespace MODCMD;
#define VYR_ADD_COMMAND_CLASS(name) detail::addIfCommand<name>(classes, #name);
    VYR_MODEL_COMMAND_CLASSES(VYR_ADD_COMMAND_CLASS)
#undef VYR_ADD_COMMAND_CLASS
    return classes;
}

} // namespace CommandTest
