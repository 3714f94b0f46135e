#include "OSGNativeNesting.h"

namespace OSG
{

void NativeNesting::addPointer(UInt32 from, UInt32 to, const NativeField& field)
{
    // A visit edge is weak: it counts toward the nesting, but a cycle through it is legal
    // (traversals do not enter a subtree holding its own visitor).
    if(field.owning || field.visit)
        _graph.addEdge(from, to, !field.owning);
}

bool NativeNesting::check(UInt32 count, const std::function<std::string(UInt32)>& describe, std::string& why) const
{
    const NestingGraph::Result result = _graph.check(count, MaxNesting);
    if(result.result == NestingGraph::TooDeep)
        why = "the " + describe(result.item) + " starts a chain of more than " + std::to_string(MaxNesting) +
              " containers nested in or visiting each other";
    else if(result.result == NestingGraph::Cycle)
        why = "the " + describe(result.item) + " holds itself through a cycle of pointers";
    return result.result == NestingGraph::Fine;
}

} // namespace OSG
