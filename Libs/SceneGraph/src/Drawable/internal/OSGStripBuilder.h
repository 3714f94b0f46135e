// Turns a list of triangles into fans, triangle strips and left-over triangles that
// cover exactly the same triangles with the same winding.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGSizeT.h"

#include <vector>

namespace OSG
{

class StripBuilder
{
  public:
    struct Triangle
    {
        UInt32 v[3]; // vertex ids, counter-clockwise
    };

    struct Result
    {
        std::vector<std::vector<UInt32>> fans;      // GL_TRIANGLE_FAN vertex lists
        std::vector<std::vector<UInt32>> strips;    // GL_TRIANGLE_STRIP vertex lists
        std::vector<UInt32>              triangles; // GL_TRIANGLES vertex list
    };

    // `vertexCount` bounds the ids. Fans are made around vertices with at least
    // `minFanEdges` edges; strips are the best of `iterations` greedy passes.
    StripBuilder(const std::vector<Triangle>& triangles, UInt32 vertexCount);

    Result build(bool makeStrips, bool makeFans, UInt32 minFanEdges, UInt32 iterations);

    // One strip through degenerate triangles, every strip keeping its winding.
    static std::vector<UInt32> stitch(const std::vector<std::vector<UInt32>>& strips);

  private:
    // The third vertex of a free triangle with the directed edge a -> b, marking the
    // triangle with `mark` and appending it to `taken`; false when there is none.
    bool takeAcross(UInt32 a, UInt32 b, UInt32 mark, UInt32& third, std::vector<UInt32>& taken);
    void buildFans(UInt32 minFanEdges, Result& result);
    // A greedy strip pass over the free triangles in `order`; returns its cost in
    // vertices. Marks the triangles it uses with `mark`.
    UInt32 stripPass(const std::vector<UInt32>& order, UInt32 mark, std::vector<std::vector<UInt32>>& strips,
                     std::vector<UInt32>& single);
    std::vector<UInt32> growStrip(UInt32 start, UInt32 rotation, UInt32 mark, std::vector<UInt32>& taken);

    std::vector<Triangle> _tris;
    std::vector<UInt32>   _offset; // triangles around each vertex (compressed rows)
    std::vector<UInt32>   _around;
    std::vector<UInt32>   _owner; // 0 = free, else the mark of whoever took the triangle
};

} // namespace OSG
