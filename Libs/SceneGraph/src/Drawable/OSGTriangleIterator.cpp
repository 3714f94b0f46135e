/*
 * Walks the triangles of a geometry, whatever primitives they are stored in. A PrimitiveIterator
 * supplies the primitives, countTriangles tells how many triangles one holds, and getCorners tells
 * which of its corners form triangle t. The constructor and operator++ both rely on settle, which
 * moves on to the next usable triangle and loads its corners, position indices and positions.
 */
#include "OSGTriangleIterator.h"

#include "OSGGeometry.h"

namespace OSG
{

// Leftover corners are dropped: 7 of them give 2 triangles for GL_TRIANGLES and also 2 for
// GL_QUADS. The length tests keep the unsigned subtraction from wrapping around on short
// primitives.
UInt32 TriangleIterator::countTriangles(UInt32 type, UInt32 length)
{
    switch(type)
    {
    case GL_TRIANGLES:
        return length / 3;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
        return length >= 3 ? length - 2 : 0;
    case GL_QUADS:
        return (length / 4) * 2;
    case GL_QUAD_STRIP:
        return length >= 4 ? ((length - 2) / 2) * 2 : 0;
    default:
        return 0; // points, lines and unknown types
    }
}

void TriangleIterator::getCorners(UInt32 type, UInt32 t, UInt32 c[3])
{
    switch(type)
    {
    case GL_TRIANGLES:
        c[0] = 3 * t, c[1] = 3 * t + 1, c[2] = 3 * t + 2;
        break;
    case GL_TRIANGLE_STRIP:
        // Every second triangle is turned back to keep the strip's winding.
        if(t % 2 == 0)
            c[0] = t, c[1] = t + 1, c[2] = t + 2;
        else
            c[0] = t + 1, c[1] = t, c[2] = t + 2;
        break;
    case GL_QUADS: {
        // Two triangles per quad: t = 3 is the second half of quad 1, with the corners 4, 6, 7.
        UInt32 q = 4 * (t / 2);
        if(t % 2 == 0)
            c[0] = q, c[1] = q + 1, c[2] = q + 2;
        else
            c[0] = q, c[1] = q + 2, c[2] = q + 3;
        break;
    }
    case GL_QUAD_STRIP: {
        // Quad k is the polygon 2k, 2k+1, 2k+3, 2k+2.
        UInt32 q = 2 * (t / 2);
        // t = 1 gives 0, 3, 2 and t = 2 gives 2, 3, 5.
        if(t % 2 == 0)
            c[0] = q, c[1] = q + 1, c[2] = q + 3;
        else
            c[0] = q, c[1] = q + 3, c[2] = q + 2;
        break;
    }
    // settle does not come here with points or lines, since their triangle count is 0.
    default: // GL_TRIANGLE_FAN, GL_POLYGON
        c[0] = 0, c[1] = t + 1, c[2] = t + 2;
        break;
    }
}

TriangleIterator::TriangleIterator()
    : _prim(), _triInPrim(0), _triCount(0), _triIndex(0), _corner{0, 0, 0}, _posIndex{-1, -1, -1}
{}

TriangleIterator::TriangleIterator(const Geometry* geo) : TriangleIterator()
{
    _prim     = PrimitiveIterator(geo);
    _triCount = _prim.isAtEnd() ? 0 : countTriangles(_prim.getType(), _prim.getLength());
    settle();
}

void TriangleIterator::settle()
{
    while(!_prim.isAtEnd())
    {
        // Also passes primitives without triangles, several in a row if need be, as _triCount is 0
        // for them.
        if(_triInPrim >= _triCount)
        {
            ++_prim;
            _triInPrim = 0;
            _triCount  = _prim.isAtEnd() ? 0 : countTriangles(_prim.getType(), _prim.getLength());
            continue;
        }
        getCorners(_prim.getType(), _triInPrim, _corner);
        bool valid = true;
        for(UInt32 k = 0; k < 3; ++k)
        {
            _posIndex[k] = _prim.getPositionIndex(_corner[k]);
            valid        = valid && _posIndex[k] >= 0;
        }
        if(valid)
        {
            const GeoVectorProperty* positions = getGeometry()->getPositions();
            for(UInt32 k = 0; k < 3; ++k)
                _pos[k] = positions->getValue<Pnt3f>(SizeT(_posIndex[k]));
            return;
        }
        // A corner without a position index skips the triangle. _triIndex stays as it is, so it
        // numbers the triangles delivered, not those stored.
        ++_triInPrim;
    }
}

TriangleIterator& TriangleIterator::operator++()
{
    if(isAtEnd())
        return *this;
    // The step must come before settle, which would otherwise load the same triangle again.
    ++_triInPrim;
    ++_triIndex;
    settle();
    return *this;
}

bool TriangleIterator::operator==(const TriangleIterator& other) const
{
    // Two iterators at the end are equal whatever their geometry or _triIndex.
    if(isAtEnd() || other.isAtEnd())
        return isAtEnd() == other.isAtEnd();
    return getGeometry() == other.getGeometry() && _triIndex == other._triIndex;
}

namespace
{
// The value of corner `which` in `slot`, zero when the slot has none for it.
template <class ValueT> ValueT slotValue(const TriangleIterator& it, UInt16 slot, Int32 which)
{
    // The index is tested first, so the property is not touched when it has nothing for this
    // corner.
    const Int32 i = it.getPropertyIndex(slot, which);
    return i < 0 ? ValueT() : it.getGeometry()->getProperty(slot)->getValue<ValueT>(SizeT(i));
}
} // namespace

// Use the index where a missing normal must be told from a zero one: getNormal answers a negative
// index with a default value. The colour and texture coordinate pairs below work alike.
Int32 TriangleIterator::getNormalIndex(Int32 which) const
{
    return getPropertyIndex(Geometry::NormalsIndex, which);
}

Vec3f TriangleIterator::getNormal(Int32 which) const
{
    return slotValue<Vec3f>(*this, Geometry::NormalsIndex, which);
}

Int32 TriangleIterator::getColorIndex(Int32 which) const
{
    return getPropertyIndex(Geometry::ColorsIndex, which);
}

Color3f TriangleIterator::getColor(Int32 which) const
{
    return slotValue<Color3f>(*this, Geometry::ColorsIndex, which);
}

Int32 TriangleIterator::getTexCoordsIndex(Int32 which) const
{
    return getPropertyIndex(Geometry::TexCoordsIndex, which);
}

Vec2f TriangleIterator::getTexCoords(Int32 which) const
{
    return slotValue<Vec2f>(*this, Geometry::TexCoordsIndex, which);
}

} // namespace OSG
