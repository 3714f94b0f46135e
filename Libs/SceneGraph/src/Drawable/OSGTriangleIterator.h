// Walks every triangle of a geometry's polygonal primitives: triangles; strips and fans
// unrolled with the winding OpenGL gives them; quads, quad strips and polygons split
// into fans. Points and lines are skipped, and so are triangles whose positions are
// missing (indices past the data).
#pragma once

#include "OSGPrimitiveIterator.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING TriangleIterator
{
  public:
    // The end of every geometry.
    TriangleIterator();
    // The first triangle of `geo` (the end when it has none).
    explicit TriangleIterator(const Geometry* geo);

    bool              isAtEnd() const { return _prim.isAtEnd(); }
    TriangleIterator& operator++();
    bool              operator==(const TriangleIterator& other) const;
    bool              operator!=(const TriangleIterator& other) const { return !(*this == other); }

    const Geometry* getGeometry() const { return _prim.getGeometry(); }
    // The triangle's number, counting from 0.
    Int32 getIndex() const { return _triIndex; }
    // The type of the primitive the triangle comes from.
    UInt32 getType() const { return _prim.getType(); }

    // Corner `which` (0..2): its stream index (position in the index lists), its index
    // into a slot's property (-1 for an empty slot or missing data), its values.
    Int32   getIndex(Int32 which) const { return _prim.getIndex(_corner[which]); }
    Int32   getPropertyIndex(UInt16 slot, Int32 which) const { return _prim.getPropertyIndex(slot, _corner[which]); }
    Int32   getPositionIndex(Int32 which) const { return _posIndex[which]; }
    Pnt3f   getPosition(Int32 which) const { return _pos[which]; }
    Int32   getNormalIndex(Int32 which) const;
    Vec3f   getNormal(Int32 which) const;
    Int32   getColorIndex(Int32 which) const;
    Color3f getColor(Int32 which) const;
    Int32   getTexCoordsIndex(Int32 which) const;
    Vec2f   getTexCoords(Int32 which) const;

    // The number of triangles a primitive of `type` with `length` vertices holds, and
    // the vertices (within the primitive) of its triangle `triangle`, counter-clockwise
    // when the primitive is.
    static UInt32 countTriangles(UInt32 type, UInt32 length);
    static void   getCorners(UInt32 type, UInt32 triangle, UInt32 corners[3]);

  private:
    // Moves on from the current state to the next triangle with valid positions.
    void settle();

    PrimitiveIterator _prim;
    UInt32            _triInPrim;
    UInt32            _triCount;
    Int32             _triIndex;
    UInt32            _corner[3];
    Int32             _posIndex[3];
    Pnt3f             _pos[3];
};

} // namespace OSG
