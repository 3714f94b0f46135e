// The flat makers (plane, box) and the nodes of all makers.
#include "OSGSimpleGeometry.h"

#include "OSGSimpleGeoBuilder.h"

namespace OSG
{

namespace
{
// One face of a box or a plane: a grid of `resU` x `resV` cells spanning `sizeU` along
// `u` and `sizeV` along `v` around `centre`, facing u x v; rows of triangle strips.
void addGrid(SimpleGeoBuilder& builder, const Pnt3f& centre, const Vec3f& u, const Vec3f& v, Real32 sizeU, Real32 sizeV,
             UInt32 resU, UInt32 resV)
{
    // In the calls below u and v are unit vectors at right angles, so their cross product is the
    // facing direction and steps along them are true lengths.
    Vec3f normal = u.cross(v);
    normal.normalize();
    const Real32 stepU = sizeU / Real32(resU), stepV = sizeV / Real32(resV);
    // The builder may already hold other faces, so the grid's indices count from the number its
    // first vertex got.
    UInt32       first = 0;
    for(UInt32 y = 0; y <= resV; ++y)
        for(UInt32 x = 0; x <= resU; ++x)
        {
            // The offsets run from -sizeU/2 to +sizeU/2: with sizeU 4 and resU 2 they are -2, 0
            // and 2.
            const Pnt3f  p = centre + u * (Real32(x) * stepU - sizeU / 2) + v * (Real32(y) * stepV - sizeV / 2);
            const UInt32 i = builder.vertex(p, normal, Vec2f(Real32(x) / Real32(resU), Real32(y) / Real32(resV)));
            if(x == 0 && y == 0)
                first = i;
        }
    for(UInt32 y = 0; y < resV; ++y)
    {
        builder.begin(GL_TRIANGLE_STRIP);
        for(UInt32 x = 0; x <= resU; ++x)
        {
            // A row holds resU + 1 vertices. With resU 2 and first 0, row 0 gives 3, 0, 4, 1, 5,
            // 2; upper before lower makes the first triangle 3, 0, 4 run counter-clockwise around
            // u x v.
            builder.add(first + (y + 1) * (resU + 1) + x);
            builder.add(first + y * (resU + 1) + x);
        }
    }
}

// One vertex more than cells in both directions: 2 x 3 cells need 3 * 4 = 12. The product is
// formed in Real64, as 65536 * 65536 would wrap around in UInt32.
Real64 gridVertices(UInt32 resU, UInt32 resV)
{
    return Real64(resU + 1) * Real64(resV + 1);
}
} // namespace

GeometryTransitPtr makePlaneGeo(Real32 xsize, Real32 ysize, UInt16 hor, UInt16 vert)
{
    // The check comes before the builder so that a refused size reserves no memory, and so that
    // addGrid can divide by hor and vert.
    if(!SimpleGeoBuilder::accept("makePlane", hor > 0 && vert > 0 && xsize > 0 && ysize > 0, gridVertices(hor, vert)))
        return GeometryTransitPtr();
    SimpleGeoBuilder builder(UInt64(gridVertices(hor, vert)));
    addGrid(builder, Pnt3f(0, 0, 0), Vec3f(1, 0, 0), Vec3f(0, 1, 0), xsize, ysize, hor, vert);
    return builder.finish();
}

GeometryTransitPtr makeBoxGeo(Real32 xsize, Real32 ysize, Real32 zsize, UInt16 hor, UInt16 vert, UInt16 depth)
{
    // Opposite faces have equal grids, hence the factor 2. One cell per face gives 2 * (4 + 4 + 4)
    // = 24 vertices, not 8, because a box corner needs a separate normal for each face that meets
    // there.
    const Real64 vertices = 2 * (gridVertices(hor, vert) + gridVertices(depth, vert) + gridVertices(hor, depth));
    if(!SimpleGeoBuilder::accept("makeBox", hor > 0 && vert > 0 && depth > 0 && xsize > 0 && ysize > 0 && zsize > 0,
                                 vertices))
        return GeometryTransitPtr();

    const Real32     x = xsize / 2, y = ysize / 2, z = zsize / 2;
    SimpleGeoBuilder builder((UInt64(vertices)));
    // Each face: its centre and two axes turning counter-clockwise around its normal.
    addGrid(builder, Pnt3f(0, 0, z), Vec3f(1, 0, 0), Vec3f(0, 1, 0), xsize, ysize, hor, vert);
    addGrid(builder, Pnt3f(0, 0, -z), Vec3f(-1, 0, 0), Vec3f(0, 1, 0), xsize, ysize, hor, vert);
    // On the x faces the horizontal axis is z, so zsize and depth take the place of xsize and hor.
    addGrid(builder, Pnt3f(x, 0, 0), Vec3f(0, 0, -1), Vec3f(0, 1, 0), zsize, ysize, depth, vert);
    addGrid(builder, Pnt3f(-x, 0, 0), Vec3f(0, 0, 1), Vec3f(0, 1, 0), zsize, ysize, depth, vert);
    // For the y faces v is the z axis; its sign decides between facing up and facing down.
    addGrid(builder, Pnt3f(0, y, 0), Vec3f(1, 0, 0), Vec3f(0, 0, -1), xsize, zsize, hor, depth);
    addGrid(builder, Pnt3f(0, -y, 0), Vec3f(1, 0, 0), Vec3f(0, 0, 1), xsize, zsize, hor, depth);
    return builder.finish();
}

NodeTransitPtr makePlane(Real32 xsize, Real32 ysize, UInt16 hor, UInt16 vert)
{
    return SimpleGeoBuilder::node(makePlaneGeo(xsize, ysize, hor, vert));
}

NodeTransitPtr makeBox(Real32 xsize, Real32 ysize, Real32 zsize, UInt16 hor, UInt16 vert, UInt16 depth)
{
    return SimpleGeoBuilder::node(makeBoxGeo(xsize, ysize, zsize, hor, vert, depth));
}

NodeTransitPtr makeCone(Real32 height, Real32 botradius, UInt16 sides, bool doSide, bool doBottom)
{
    return SimpleGeoBuilder::node(makeConeGeo(height, botradius, sides, doSide, doBottom));
}

NodeTransitPtr makeCylinder(Real32 height, Real32 radius, UInt16 sides, bool doSide, bool doTop, bool doBottom)
{
    return SimpleGeoBuilder::node(makeCylinderGeo(height, radius, sides, doSide, doTop, doBottom));
}

NodeTransitPtr makeTorus(Real32 innerRadius, Real32 outerRadius, UInt16 sides, UInt16 rings)
{
    return SimpleGeoBuilder::node(makeTorusGeo(innerRadius, outerRadius, sides, rings));
}

NodeTransitPtr makeSphere(UInt16 depth, Real32 radius)
{
    return SimpleGeoBuilder::node(makeSphereGeo(depth, radius));
}

NodeTransitPtr makeLatLongSphere(UInt16 latres, UInt16 longres, Real32 radius)
{
    return SimpleGeoBuilder::node(makeLatLongSphereGeo(latres, longres, radius));
}

} // namespace OSG
