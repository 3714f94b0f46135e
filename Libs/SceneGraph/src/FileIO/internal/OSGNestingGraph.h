// The nesting a file describes, as a directed graph over its items (containers of a
// native scene, nodes of a model), checked without recursion before anything recurses
// along it: the longest chain starting at any item, cycles, and how many items the graph
// becomes when every item is copied once per path that reaches it (as an importer that
// copies a node per listing does).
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
    // An item that only lists others (a model's scene): no level of the nesting, and no
    // item of the expanded count.
    void markList(UInt32 item) { _lists.push_back(item); }

    enum ResultE
    {
        Fine,
        TooDeep, // `item` starts a chain of more than the limit
        Cycle,   // `item` holds itself through strong edges
        TooMany  // copied per path, the graph has more than `maxExpanded` items
    };
    struct Result
    {
        ResultE result = Fine;
        UInt32  item   = 0;
        // Copied per path from the items no edge leads to (at most maxExpanded + 1).
        UInt64 expanded = 0;
    };
    // Over items 0 .. count - 1 (edges to items outside that range are left out); the
    // chain of an item without edges has length 1. An item listed twice by one holder
    // counts twice. Linear in the items and edges, however many paths there are.
    Result check(UInt32 count, UInt32 limit, UInt64 maxExpanded = ~UInt64(0)) const;

  private:
    struct Edge
    {
        UInt32 from, to;
        bool   weak;
    };
    std::vector<Edge>   _edges;
    std::vector<UInt32> _lists;
};

} // namespace OSG
