#include "OSGNestingGraph.h"

#include <algorithm>

namespace OSG
{

void NestingGraph::addEdge(UInt32 from, UInt32 to, bool weak)
{
    _edges.push_back(Edge{from, to, weak});
}

NestingGraph::Result NestingGraph::check(UInt32 count, UInt32 limit) const
{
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
    for(const Edge& edge : _edges)
    {
        if(edge.from < n && edge.to < n)
            rows[fill[edge.from]++] = &edge;
    }

    // Depth-first search without recursion: 0 unseen, 1 on the path, 2 done. A done item
    // knows the length of the longest chain starting at it.
    std::vector<UInt8>                    state(n, 0);
    std::vector<UInt32>                   nesting(n, 0);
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
                UInt32 below = 0;
                for(SizeT e = first[top.first]; e < first[top.first + 1]; ++e)
                    below = std::max(below, nesting[rows[e]->to]);
                nesting[top.first] = below + 1;
                if(nesting[top.first] > limit)
                    return Result{TooDeep, top.first};
                state[top.first] = 2;
                stack.pop_back();
                continue;
            }
            const Edge&  edge = *rows[top.second++];
            const UInt32 next = edge.to;
            if(state[next] == 1 && edge.weak)
                continue;
            if(state[next] == 1)
                return Result{Cycle, next};
            if(state[next] == 0)
            {
                state[next] = 1;
                stack.emplace_back(next, first[next]);
            }
        }
    }
    return Result{};
}

} // namespace OSG
