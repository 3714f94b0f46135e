#include "CommandClasses.h"

// The headers of src/ModelCommands and VYR_MODEL_COMMAND_CLASSES, listed by the build.
#include "ModelCommandHeaders.h"

#include <type_traits>

namespace CommandTest {

namespace detail {
using NoneOwn = std::vector<const OSG::FieldContainer*> (MODCMD::ModelCommand::*)() const;

// Stands in for the listed classes that are no model command (they have no heldParts).
struct NoCommand
{
    std::vector<const OSG::FieldContainer*> heldParts() const { return {}; }
};
template <class T>
using Subject = std::conditional_t<std::is_base_of_v<MODCMD::ModelCommand, T>, T, NoCommand>;

// Whether T's heldParts is not ModelCommand's: the pointer to it names the class that declares it
// last along T's bases. A command's heldParts is protected or private and the command may be
// final, so no class can reach it by deriving from T; the explicit instantiations below name it,
// where access is not checked, and leave the answer in a friend of Tag<T>.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-template-friend"
#endif
template <class T>
struct Tag
{
    friend constexpr bool weighsOwnParts(Tag);
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
template <class T, class Member, Member>
struct HeldPartsOf
{
    friend constexpr bool weighsOwnParts(Tag<T>) { return !std::is_same_v<Member, NoneOwn>; }
};

using namespace MODCMD;
#define VYR_NAME_HELD_PARTS(name)                                                                                      \
    template struct HeldPartsOf<name, decltype(&Subject<name>::heldParts), &Subject<name>::heldParts>;
VYR_MODEL_COMMAND_CLASSES(VYR_NAME_HELD_PARTS)
#undef VYR_NAME_HELD_PARTS

template <class T>
void addIfCommand(std::vector<CommandClass>& classes, const char* name)
{
    if constexpr (std::is_base_of_v<MODCMD::IModelCommand, T> && !std::is_abstract_v<T>)
        classes.push_back({name, typeid(T), weighsOwnParts(Tag<T>{})});
}
} // namespace detail

std::vector<CommandClass> modelCommandClasses()
{
    std::vector<CommandClass> classes;
    using namespace MODCMD;
#define VYR_ADD_COMMAND_CLASS(name) detail::addIfCommand<name>(classes, #name);
    VYR_MODEL_COMMAND_CLASSES(VYR_ADD_COMMAND_CLASS)
#undef VYR_ADD_COMMAND_CLASS
    return classes;
}

} // namespace CommandTest
