#pragma once
// Every model command there is, for the test tables that every command must join: the concrete
// classes among those the headers of src/ModelCommands declare. The build lists those classes
// (ModelCommandHeaders.h), so a new command is in this list without anyone adding it.

#include "ModelCommandHeaders.h"

#include <string>
#include <type_traits>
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

namespace detail {
// Makes T's heldParts reachable here, whoever declares it: the member's class is the one that
// declares it last along T's bases.
template <class T>
struct HeldPartsOf : T
{
    using T::heldParts;
};

template <class T>
void addIfCommand(std::vector<CommandClass>& classes, const char* name)
{
    if constexpr (std::is_base_of_v<MODCMD::IModelCommand, T> && !std::is_abstract_v<T>) {
        using NoneOwn = std::vector<const OSG::FieldContainer*> (MODCMD::ModelCommand::*)() const;
        classes.push_back({name, typeid(T), !std::is_same_v<decltype(&HeldPartsOf<T>::heldParts), NoneOwn>});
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
