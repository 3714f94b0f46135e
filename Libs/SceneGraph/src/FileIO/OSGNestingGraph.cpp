#include "OSGNestingGraph.h"

#include <algorithm>

namespace OSG
{

void NestingGraph::addEdge(UInt32 from, UInt32 to, bool weak)
{
    _edges.push_back(Edge{from, to, weak});
}

NestingGraph::Result NestingGraph::check(UInt32 count, UInt32 limit, UInt64 maxExpanded) const
{
    // Counts stop one past the most wanted, so sums of any number of paths never overflow.
    const UInt64 cap = maxExpanded == ~UInt64(0) ? maxExpanded : maxExpanded + 1;
    auto         add = [cap](UInt64 a, UInt64 b) { return a >= cap - std::min(b, cap) ? cap : a + b; };

    // The edges as adjacency rows.
    const SizeT        n = count;
    std::vector<SizeT> first(n + 1, 0);
    for(const Edge& edge : _edges)
    {
        if(edge.from < n && edge.to < n)
            ++first[edge.from + 1];
    }
    for(SizeT i = 0; i < n; ++i)
        first[i + 1] += first[i];
    std::vector<const Edge*> rows(first[n]);
    std::vector<SizeT>       fill(first.begin(), first.end() - 1);
    std::vector<bool>        held(n, false), list(n, false);
    for(UInt32 item : _lists)
    {
        if(item < n)
            list[item] = true;
    }
    for(const Edge& edge : _edges)
    {
        if(edge.from < n && edge.to < n)
        {
            rows[fill[edge.from]++] = &edge;
            held[edge.to]           = true;
        }
    }

    // Depth-first search without recursion: 0 unseen, 1 on the path, 2 done. A done item
    // knows the length of the longest chain starting at it, and how many items it becomes
    // copied per path (itself and the copies of what it holds).
    std::vector<UInt8>                    state(n, 0);
    std::vector<UInt32>                   nesting(n, 0);
    std::vector<UInt64>                   copies(n, 0);
    std::vector<std::pair<UInt32, SizeT>> stack;
    for(UInt32 start = 0; start < n; ++start)
    {
        if(state[start] != 0)
            continue;
        state[start] = 1;
        stack.emplace_back(start, first[start]);
        while(!stack.empty())
        {
            auto& top = stack.back();
            if(top.second == first[top.first + 1])
            {
                UInt32       below = 0;
                const UInt32 own   = list[top.first] ? 0 : 1;
                UInt64       paths = own;
                for(SizeT e = first[top.first]; e < first[top.first + 1]; ++e)
                {
                    // A weak edge back onto the path is a visit a traversal does not follow.
                    if(state[rows[e]->to] != 2)
                        continue;
                    below = std::max(below, nesting[rows[e]->to]);
                    paths = add(paths, copies[rows[e]->to]);
                }
                nesting[top.first] = below + own;
                copies[top.first]  = paths;
                if(nesting[top.first] > limit)
                    return Result{TooDeep, top.first, 0};
                if(paths > maxExpanded)
                    return Result{TooMany, top.first, paths};
                state[top.first] = 2;
                stack.pop_back();
                continue;
            }
            const Edge&  edge = *rows[top.second++];
            const UInt32 next = edge.to;
            if(state[next] == 1 && edge.weak)
                continue;
            if(state[next] == 1)
                return Result{Cycle, next, 0};
            if(state[next] == 0)
            {
                state[next] = 1;
                stack.emplace_back(next, first[next]);
            }
        }
    }
    // Items no edge leads to are where the copying starts (a model's roots, or nodes
    // nothing lists, which an importer may still take).
    UInt64 expanded = 0;
    for(UInt32 item = 0; item < n; ++item)
    {
        if(!held[item])
            expanded = add(expanded, copies[item]);
    }
    if(expanded > maxExpanded)
        return Result{TooMany, 0, expanded};
    return Result{Fine, 0, expanded};
}

} // namespace OSG
