/*
 * Groups triangles into fans and strips to save indices. The constructor lists the triangles
 * around each vertex; build then lets buildFans take what it can, runs stripPass over the rest in
 * one or more orders and keeps the cheapest outcome. These steps share _owner, where 0 means free
 * and another value means taken, and a trial that is given up has to set its triangles back to 0.
 * stitch stands apart and joins finished strips into one.
 */
#include "OSGStripBuilder.h"

#include <algorithm>

namespace OSG
{

// The lists lie end to end in _around; that of vertex v goes from _offset[v] up to, but without,
// _offset[v + 1]. Corner numbers must be below vertexCount, as they index _offset unchecked.
// Triangles (0, 1, 2) and (2, 1, 3) with 4 vertices give the offsets 0, 1, 3, 5, 6 and the lists 0
// | 0 1 | 0 1 | 1.
StripBuilder::StripBuilder(const std::vector<Triangle>& triangles, UInt32 vertexCount)
    : _tris(triangles), _offset(vertexCount + 1, 0), _around(), _owner(triangles.size(), 0)
{
    // Counts go one place further up, so that the running sum below turns them into list starts.
    for(const Triangle& t : _tris)
        for(UInt32 k = 0; k < 3; ++k)
            ++_offset[t.v[k] + 1];
    for(UInt32 v = 0; v < vertexCount; ++v)
        _offset[v + 1] += _offset[v];
    _around.resize(_offset[vertexCount]);
    // A copy of the starts moves on as the lists fill, which leaves _offset intact.
    std::vector<UInt32> fill(_offset.begin(), _offset.end() - 1);
    for(UInt32 t = 0; t < _tris.size(); ++t)
        for(UInt32 k = 0; k < 3; ++k)
            _around[fill[_tris[t].v[k]]++] = t;
}

// Looks for a free triangle that runs from a to b in its own winding, takes it for mark and hands
// back its remaining corner. Direction matters: a neighbour of the same winding runs along the
// common edge the other way. On false nothing has changed and third is not set.
bool StripBuilder::takeAcross(UInt32 a, UInt32 b, UInt32 mark, UInt32& third, std::vector<UInt32>& taken)
{
    for(UInt32 i = _offset[a]; i < _offset[a + 1]; ++i)
    {
        const UInt32 t = _around[i];
        if(_owner[t] != 0)
            continue;
        const UInt32* v = _tris[t].v;
        for(UInt32 k = 0; k < 3; ++k)
        {
            if(v[k] == a && v[(k + 1) % 3] == b)
            {
                third     = v[(k + 2) % 3];
                _owner[t] = mark;
                taken.push_back(t);
                return true;
            }
        }
    }
    return false;
}

void StripBuilder::buildFans(UInt32 minFanEdges, Result& result)
{
    const UInt32 vertexCount = UInt32(_offset.size() - 1);
    auto         freeAround  = [&](UInt32 c) {
        UInt32 count = 0;
        for(UInt32 i = _offset[c]; i < _offset[c + 1]; ++i)
            count += _owner[_around[i]] == 0 ? 1 : 0;
        return count;
    };

    std::vector<UInt32> centres(vertexCount);
    for(UInt32 v = 0; v < vertexCount; ++v)
        centres[v] = v;
    // Vertices with the most triangles come first, as they offer the longest fans; the stable sort
    // leaves ties in vertex order.
    std::stable_sort(centres.begin(), centres.end(),
                     [&](UInt32 a, UInt32 b) { return _offset[a + 1] - _offset[a] > _offset[b + 1] - _offset[b]; });

    const UInt32 fanMark = 1;
    for(UInt32 c : centres)
    {
        // An open fan of n triangles has n + 1 edges at its centre, hence the + 1: minFanEdges 5
        // asks for 4 triangles. Passing this test also means a free triangle exists, so start gets
        // set below.
        if(freeAround(c) + 1 < minFanEdges || freeAround(c) < 3)
            continue;
        // Start where the fan cannot be extended backwards (or anywhere when closed).
        UInt32 start = 0xFFFFFFFFu, startX = 0, startY = 0;
        for(UInt32 i = _offset[c]; i < _offset[c + 1]; ++i)
        {
            const UInt32 t = _around[i];
            if(_owner[t] != 0)
                continue;
            const UInt32* v = _tris[t].v;
            const UInt32  k = v[0] == c ? 0 : (v[1] == c ? 1 : 2);
            const UInt32  x = v[(k + 1) % 3], y = v[(k + 2) % 3];
            bool          hasPredecessor = false;
            for(UInt32 j = _offset[c]; j < _offset[c + 1] && !hasPredecessor; ++j)
            {
                const UInt32  u = _around[j];
                const UInt32* w = _tris[u].v;
                if(_owner[u] != 0 || u == t)
                    continue;
                // A predecessor is a free triangle (c, other, x), which ends at the edge where t =
                // (c, x, y) begins.
                for(UInt32 m = 0; m < 3; ++m)
                    hasPredecessor = hasPredecessor || (w[m] == c && w[(m + 2) % 3] == x);
            }
            if(start == 0xFFFFFFFFu || !hasPredecessor)
            {
                start = t, startX = x, startY = y;
                if(!hasPredecessor)
                    break;
            }
        }

        std::vector<UInt32> fan{c, startX, startY};
        std::vector<UInt32> taken{start};
        _owner[start] = fanMark;
        UInt32 next;
        // Grows along the edge from c to the last rim vertex. A closed ring ends at the start
        // triangle, which is owned by then; 6 triangles give 8 entries, the first rim vertex being
        // repeated at the end.
        while(takeAcross(c, fan.back(), fanMark, next, taken))
            fan.push_back(next);
        const UInt32 triangles = UInt32(fan.size() - 2);
        // The free triangles around c need not hang together, so the fan can be shorter than the
        // first test allowed. Its triangles then go back, for other centres or for strips.
        if(triangles + 1 < minFanEdges || triangles < 3)
        {
            for(UInt32 t : taken)
                _owner[t] = 0;
            continue;
        }
        result.fans.push_back(fan);
    }
}

// start must be free. The triangles used are appended to taken, so the caller can undo a trial.
std::vector<UInt32> StripBuilder::growStrip(UInt32 start, UInt32 rotation, UInt32 mark, std::vector<UInt32>& taken)
{
    const UInt32*       v = _tris[start].v;
    std::vector<UInt32> strip{v[rotation], v[(rotation + 1) % 3], v[(rotation + 2) % 3]};
    _owner[start] = mark;
    taken.push_back(start);
    // Triangle k of a strip is (k, k+1, k+2) for even k and (k+1, k, k+2) for odd k.
    for(UInt32 k = 1;; ++k)
    {
        // With (0, 1, 2) and (2, 1, 3), k = 1 has p = 1 and q = 2; the edge from 2 to 1 finds the
        // second triangle and the strip becomes 0, 1, 2, 3.
        const UInt32 p = strip[strip.size() - 2], q = strip.back();
        UInt32       r;
        if(!(k % 2 == 0 ? takeAcross(p, q, mark, r, taken) : takeAcross(q, p, mark, r, taken)))
            break;
        strip.push_back(r);
    }
    return strip;
}

// Returns the number of indices used, by which build compares passes: 10 triangles cost 12 as one
// strip, 14 as two strips of 5 and 30 as single triangles.
UInt32 StripBuilder::stripPass(const std::vector<UInt32>& order, UInt32 mark, std::vector<std::vector<UInt32>>& strips,
                               std::vector<UInt32>& single)
{
    UInt32              cost = 0;
    std::vector<UInt32> taken;
    for(UInt32 t : order)
    {
        if(_owner[t] != 0)
            continue;
        // Keep the longest of the three ways to start the strip.
        std::vector<UInt32> best;
        UInt32              bestRotation = 0;
        for(UInt32 rotation = 0; rotation < 3; ++rotation)
        {
            taken.clear();
            std::vector<UInt32> strip = growStrip(t, rotation, mark, taken);
            for(UInt32 u : taken)
                _owner[u] = 0;
            if(strip.size() > best.size())
                best = strip, bestRotation = rotation;
        }
        // The trials were undone, so growing again from the best rotation meets the same state and
        // gives the same strip, this time keeping its marks.
        taken.clear();
        std::vector<UInt32> strip = growStrip(t, bestRotation, mark, taken);
        if(strip.size() == 3)
            single.insert(single.end(), strip.begin(), strip.end());
        else
            strips.push_back(strip);
        cost += UInt32(strip.size());
    }
    return cost;
}

// Marks stay in _owner afterwards: after a call with makeStrips, a second call on the same object
// finds no free triangles.
StripBuilder::Result StripBuilder::build(bool makeStrips, bool makeFans, UInt32 minFanEdges, UInt32 iterations)
{
    Result result;
    if(makeFans)
        buildFans(minFanEdges, result);

    std::vector<UInt32> free;
    for(UInt32 t = 0; t < _tris.size(); ++t)
    {
        if(_owner[t] == 0)
            free.push_back(t);
    }
    if(!makeStrips)
    {
        for(UInt32 t : free)
            result.triangles.insert(result.triangles.end(), _tris[t].v, _tris[t].v + 3);
        return result;
    }

    // First pass: triangles with the fewest free neighbours first (they are the hardest
    // to reach later); further passes: shuffled orders.
    std::vector<UInt32> order          = free;
    auto                freeNeighbours = [&](UInt32 t) {
        UInt32 count = 0;
        for(UInt32 k = 0; k < 3; ++k)
        {
            const UInt32 a = _tris[t].v[k];
            // Neighbours are counted per common corner, so one across an edge counts twice.
            for(UInt32 i = _offset[a]; i < _offset[a + 1]; ++i)
                count += (_around[i] != t && _owner[_around[i]] == 0) ? 1 : 0;
        }
        return count;
    };
    std::vector<UInt32> degree(_tris.size(), 0);
    for(UInt32 t : free)
        degree[t] = freeNeighbours(t);
    std::stable_sort(order.begin(), order.end(), [&](UInt32 a, UInt32 b) { return degree[a] < degree[b]; });

    // Fan marks must outlast the passes while strip marks must not, so each pass starts from this
    // copy.
    const std::vector<UInt32> ownerBefore = _owner;
    UInt32                    bestCost    = 0xFFFFFFFFu;
    UInt32                    seed        = 12345u;
    for(UInt32 pass = 0; pass < std::max<UInt32>(iterations, 1); ++pass)
    {
        if(pass > 0)
        {
            for(SizeT i = order.size(); i > 1; --i)
            {
                // The fixed seed makes the shuffles, and with them the result, repeat for the same
                // input.
                seed = seed * 1664525u + 1013904223u;
                std::swap(order[i - 1], order[seed % i]);
            }
        }
        _owner = ownerBefore;
        std::vector<std::vector<UInt32>> strips;
        std::vector<UInt32>              single;
        const UInt32                     cost = stripPass(order, 2, strips, single);
        if(cost < bestCost)
        {
            bestCost         = cost;
            result.strips    = strips;
            result.triangles = single;
        }
    }
    return result;
}

std::vector<UInt32> StripBuilder::stitch(const std::vector<std::vector<UInt32>>& strips)
{
    std::vector<UInt32> joined;
    for(const std::vector<UInt32>& strip : strips)
    {
        if(strip.empty())
            continue;
        if(!joined.empty())
        {
            // Repeat the last vertex (twice after an odd length, so the next strip starts
            // on an even triangle) and the next first one: only degenerate triangles
            // lie between the strips.
            const UInt32 last = joined.back();
            // 0 1 2 and 3 4 5 give 0 1 2 2 2 3 3 4 5: the second strip starts at the even place 6
            // and so keeps its winding.
            joined.push_back(last);
            if(joined.size() % 2 == 0)
                joined.push_back(last);
            joined.push_back(strip.front());
        }
        joined.insert(joined.end(), strip.begin(), strip.end());
    }
    return joined;
}

} // namespace OSG
