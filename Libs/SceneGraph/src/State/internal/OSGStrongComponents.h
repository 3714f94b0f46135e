// The strongly connected components of a graph (Tarjan's, without recursion: the weighers' graphs
// of macros and functions may chain a hundred thousand deep).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace OSG
{

// Calls `group(members)` for each component of the graph of nodes 0 .. count-1, where
// `edges(node)` gives the nodes that node leads to: a component after every component its
// members lead to.
template <class Edges, class Group> void forEachStrongComponent(std::size_t count, Edges edges, Group group)
{
    constexpr std::size_t    Unseen = ~std::size_t(0);
    std::vector<std::size_t> index(count, Unseen), low(count, 0);
    std::vector<bool>        onStack(count, false);
    std::vector<std::size_t> stack;
    struct Visit
    {
        std::size_t              node;
        std::vector<std::size_t> next;
        std::size_t              at;
    };
    std::vector<Visit> visits;
    std::size_t        counter = 0;
    auto               enter   = [&](std::size_t node) {
        index[node] = low[node] = counter++;
        stack.push_back(node);
        onStack[node] = true;
        visits.push_back(Visit{node, edges(node), 0});
    };
    for(std::size_t root = 0; root < count; ++root)
    {
        if(index[root] != Unseen)
            continue;
        enter(root);
        while(!visits.empty())
        {
            Visit& visit = visits.back();
            if(visit.at < visit.next.size())
            {
                const std::size_t to = visit.next[visit.at++];
                if(index[to] == Unseen)
                    enter(to);
                else if(onStack[to])
                    low[visit.node] = std::min(low[visit.node], index[to]);
                continue;
            }
            const std::size_t node = visit.node;
            visits.pop_back();
            if(!visits.empty())
                low[visits.back().node] = std::min(low[visits.back().node], low[node]);
            if(low[node] != index[node])
                continue;
            std::vector<std::size_t> members;
            std::size_t              member = 0;
            do
            {
                member = stack.back();
                stack.pop_back();
                onStack[member] = false;
                members.push_back(member);
            } while(member != node);
            group(members);
        }
    }
}

} // namespace OSG
