// How deep the containers of a native scene file may nest, for the readers and the
// writers alike: the longest chain of containers holding or visiting each other (a node,
// its child, a VisitSubTree's subtree, ...). Releasing, traversing and bounding a scene
// recurse along such chains, so a far deeper one would overflow the stack; real scenes
// stay far below. The writers refuse what the readers would refuse, so what they write
// reads back.
#pragma once

#include "OSGNativeFieldTable.h"
#include "OSGNestingGraph.h"

#include <functional>
#include <string>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING NativeNesting
{
  public:
    static constexpr UInt32 MaxNesting = 4096;

    // A pointer of `field` from the container `from` to the container `to` (indices in
    // the file's order); only owning and visit pointers count.
    void addPointer(UInt32 from, UInt32 to, const NativeField& field);

    // Over the containers 0 .. count - 1: false with `why` naming (through `describe`) a
    // container that starts a chain of more than MaxNesting or holds itself through a
    // cycle of owning pointers.
    bool check(UInt32 count, const std::function<std::string(UInt32)>& describe, std::string& why) const;

  private:
    NestingGraph _graph;
};

} // namespace OSG
