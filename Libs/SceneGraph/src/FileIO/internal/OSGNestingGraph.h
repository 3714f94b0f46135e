// The nesting a file describes, as a directed graph over its items (containers of a
// native scene, nodes of a model), checked without recursion before anything recurses
// along it: the longest chain starting at any item, and cycles.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGSizeT.h"

#include <vector>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING NestingGraph
{
  public:
    // An edge to `to` counts toward the nesting; a cycle through a weak edge is allowed (a
    // visit that a traversal does not follow into itself).
    void addEdge(UInt32 from, UInt32 to, bool weak = false);

    enum ResultE
    {
        Fine,
        TooDeep, // `item` starts a chain of more than the limit
        Cycle    // `item` holds itself through strong edges
    };
    struct Result
    {
        ResultE result = Fine;
        UInt32  item   = 0;
    };
    // Over items 0 .. count - 1 (edges to items outside that range are left out); the
    // chain of an item without edges has length 1.
    Result check(UInt32 count, UInt32 limit) const;

  private:
    struct Edge
    {
        UInt32 from, to;
        bool   weak;
    };
    std::vector<Edge> _edges;
};

} // namespace OSG
