// calcVertexNormals and calcFaceNormals.
#include "OSGGeoFunctions.h"

#include "OSGGeoStream.h"

#include <algorithm>
#include <cmath>

namespace OSG
{

namespace
{
// Given to vertices that no triangle or face lends a direction.
const Vec3f DefaultNormal(0.f, 0.f, 1.f);

// The fallback is returned as it is, so callers pass one of unit length.
Vec3f unitOr(Vec3f v, const Vec3f& fallback)
{
    if(v.length() < Eps)
        return fallback;
    v.normalize();
    return v;
}

// Positions of stream vertices, read through the positions' index (origin when missing).
class StreamPositions
{
  public:
    // Resolves the index once for the n stream vertices, so later lookups are plain array reads.
    StreamPositions(const Geometry* geo, UInt32 n)
        : _positions(geo->getPositions()), _index(GeoStream::slotIndices(geo, Geometry::PositionsIndex, n))
    {}
    UInt32 index(UInt32 vertex) const { return _index[vertex]; }
    Pnt3f  operator()(UInt32 vertex) const { return _positions->getValue<Pnt3f>(_index[vertex]); }

  private:
    // Borrowed: valid only while the geometry keeps this positions property.
    const GeoVectorProperty* _positions;
    std::vector<UInt32>      _index;
};

// Newell's normal of the polygon through the given stream vertices (any winding-true
// planar or nearly planar polygon).
Vec3f polygonNormal(const StreamPositions& pos, const std::vector<UInt32>& vertices)
{
    Vec3f n;
    // The modulus closes the polygon by joining the last vertex to the first. For the unit square
    // (0,0), (1,0), (1,1), (0,1) in the z = 0 plane only the third edge adds to n[2], (1 - 0) * (1
    // + 1) = 2, so n is (0, 0, 2): twice the area, pointing to the side that sees the vertices
    // counter-clockwise.
    for(SizeT i = 0; i < vertices.size(); ++i)
    {
        const Pnt3f a = pos(vertices[i]);
        const Pnt3f b = pos(vertices[(i + 1) % vertices.size()]);
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return unitOr(n, DefaultNormal);
}

// The angle of the triangle at corner k: a vertex's normal weighs the faces around it
// by their angles there, so splitting a face into more triangles changes nothing.
Real32 cornerAngle(const TriangleIterator& it, Int32 k)
{
    return (it.getPosition((k + 1) % 3) - it.getPosition(k))
        .enclosedAngle(it.getPosition((k + 2) % 3) - it.getPosition(k));
}

// A triangle of the stream: its corners, its unit normal and its angles.
struct StreamTriangle
{
    // Stream vertex numbers, not position indices: two corners at one position stay
    // distinguishable.
    UInt32 corner[3];
    Real32 angle[3];
    Vec3f  unit;
};

// Triangles without area are left out, so a vertex used only by such triangles later looks as if
// it had none.
std::vector<StreamTriangle> collectTriangles(const Geometry* geo)
{
    std::vector<StreamTriangle> tris;
    for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it)
    {
        StreamTriangle t;
        t.unit = (it.getPosition(1) - it.getPosition(0)).cross(it.getPosition(2) - it.getPosition(0));
        // The cross product's length is twice the area. The limit is the square of Eps because two
        // edges of length Eps at a right angle give just that product; normalising a zero vector
        // would divide by zero.
        if(t.unit.length() < Eps * Eps)
            continue; // no area, no direction
        t.unit.normalize();
        for(Int32 k = 0; k < 3; ++k)
        {
            t.corner[k] = UInt32(it.getIndex(k));
            t.angle[k]  = cornerAngle(it, k);
        }
        tris.push_back(t);
    }
    return tris;
}

// For each key 0 .. keys-1 the triangles listed under it (compressed rows).
struct Adjacency
{
    // Row k is items[offset[k]] up to, but not including, items[offset[k + 1]]; the extra last
    // entry closes the last row.
    std::vector<UInt32> offset;
    std::vector<UInt32> items;

    template <class KeysOfTriangleT>
    Adjacency(UInt32 keys, const std::vector<StreamTriangle>& tris, KeysOfTriangleT keysOf) : offset(keys + 1, 0)
    {
        // Counts go one place further on, so that the running sum turns them into row starts: rows
        // of 2, 0 and 1 items give 0, 2, 0, 1 and then 0, 2, 2, 3. keysOf runs in both passes and
        // must return the same keys, below `keys`, each time.
        for(const StreamTriangle& t : tris)
            for(UInt32 key : keysOf(t))
                ++offset[key + 1];
        for(UInt32 k = 0; k < keys; ++k)
            offset[k + 1] += offset[k];
        items.resize(offset[keys]);
        // A copy of the row starts advances while filling; offset itself must stay intact for
        // begin() and end().
        std::vector<UInt32> fill(offset.begin(), offset.end() - 1);
        for(UInt32 t = 0; t < tris.size(); ++t)
            for(UInt32 key : keysOf(tris[t]))
                items[fill[key]++] = t;
    }
    const UInt32* begin(UInt32 key) const { return items.data() + offset[key]; }
    const UInt32* end(UInt32 key) const { return items.data() + offset[key + 1]; }
};
} // namespace

// Sums per stored position, so the positions' index decides what is smoothed: two entries with
// equal coordinates keep separate normals. The creaseAngle overload joins those by value.
void calcVertexNormals(Geometry* geo)
{
    if(!GeoStream::usable(geo, "calcVertexNormals"))
        return;

    const GeoVectorProperty* positions = geo->getPositions();
    std::vector<Vec3f>       sum(positions->size());
    for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it)
    {
        Vec3f n = (it.getPosition(1) - it.getPosition(0)).cross(it.getPosition(2) - it.getPosition(0));
        if(n.length() < Eps * Eps)
            continue;
        n.normalize();
        // The unit normal is scaled by the angle alone, so a triangle's size has no influence. A
        // square's corner weighs 90 degrees whether it is whole or split into 45 + 45.
        for(Int32 k = 0; k < 3; ++k)
            sum[SizeT(it.getPositionIndex(k))] += n * cornerAngle(it, k);
    }

    GeoVec3fPropertyRecPtr normals = GeoVec3fProperty::create();
    auto&                  field   = normals->editField();
    field.reserve(sum.size());
    // Entry i must belong to position i, so unused positions get an entry as well.
    for(const Vec3f& n : sum)
        field.push_back(unitOr(n, DefaultNormal));
    geo->setNormals(normals);
    // Without an index of their own the normals are read through the positions' index, which is
    // how sum was filled.
    geo->setIndex(nullptr, Geometry::NormalsIndex);
}

// Works per stream vertex, since one position may need several normals at a sharp edge. Triangles
// are listed by vertex, to find the direction a vertex faces, and by group of equal positions, to
// find the neighbours that may be smoothed in.
void calcVertexNormals(Geometry* geo, Real32 creaseAngle)
{
    if(!GeoStream::usable(geo, "calcVertexNormals"))
        return;

    const UInt32                n = GeoStream::streamLength(GeoStream::collectRuns(geo));
    const StreamPositions       pos(geo, n);
    std::vector<StreamTriangle> tris = collectTriangles(geo);

    // Positions with equal values form one group: coincident vertices of different
    // faces are smoothed together.
    std::vector<UInt32> group(n);
    {
        // The key is the point's raw bytes, so there is no tolerance. known.size() is read before
        // the insertion and is thus the next free number; for a point seen before, emplace keeps
        // the old one.
        std::unordered_map<std::string, UInt32> known;
        for(UInt32 v = 0; v < n; ++v)
        {
            const Pnt3f p = pos(v);
            group[v] = known.emplace(std::string(reinterpret_cast<const char*>(&p), sizeof(p)), UInt32(known.size()))
                           .first->second;
        }
    }
    // Group numbers run from 0 without gaps, so the largest plus one is their count; an empty
    // stream has no largest element to read.
    const UInt32 groups = n == 0 ? 0 : *std::max_element(group.begin(), group.end()) + 1;

    const Adjacency byVertex(n, tris, [](const StreamTriangle& t) {
        return std::vector<UInt32>{t.corner[0], t.corner[1], t.corner[2]};
    });
    // Repeated groups are removed so that a triangle is listed, and later summed, once per group.
    const Adjacency byGroup(groups, tris, [&](const StreamTriangle& t) {
        std::vector<UInt32> g{group[t.corner[0]], group[t.corner[1]], group[t.corner[2]]};
        std::sort(g.begin(), g.end());
        g.erase(std::unique(g.begin(), g.end()), g.end());
        return g;
    });

    // Allow for the rounding of normals that are meant to be equal.
    const Real32       minCos = std::cos(creaseAngle) - 1e-5f;
    std::vector<Vec3f> normals(n, DefaultNormal);
    for(UInt32 v = 0; v < n; ++v)
    {
        if(byVertex.begin(v) == byVertex.end(v))
            continue; // not part of a triangle
        // The direction this vertex itself faces, from its own triangles only. If their normals
        // cancel out, the first triangle's normal decides.
        Vec3f reference;
        for(const UInt32* t = byVertex.begin(v); t != byVertex.end(v); ++t)
            reference += tris[*t].unit;
        reference = unitOr(reference, tris[*byVertex.begin(v)].unit);

        Vec3f sum;
        for(const UInt32* t = byGroup.begin(group[v]); t != byGroup.end(group[v]); ++t)
        {
            const StreamTriangle& tri = tris[*t];
            // With a creaseAngle of 0.5, minCos is about 0.8776: a face turned by 20 degrees
            // (cosine 0.94) is smoothed in, one turned by 90 degrees (cosine 0) is not.
            if(tri.unit.dot(reference) < minCos)
                continue;
            for(UInt32 k = 0; k < 3; ++k)
            {
                // Finds the corner lying at this position, because the weight is the angle there
                // and not at the other two.
                if(group[tri.corner[k]] == group[v])
                {
                    sum += tri.unit * tri.angle[k];
                    break;
                }
            }
        }
        normals[v] = unitOr(sum, reference);
    }
    GeoStream::storeAttribute<GeoVec3fProperty>(geo, Geometry::NormalsIndex, normals);
}

// Writes one normal per stream vertex, because a position shared by several faces needs a
// different one in each.
void calcFaceNormals(Geometry* geo)
{
    if(!GeoStream::usable(geo, "calcFaceNormals"))
        return;

    const std::vector<GeoStream::Run> runs = GeoStream::collectRuns(geo);
    const UInt32                      n    = GeoStream::streamLength(runs);
    const StreamPositions             pos(geo, n);
    std::vector<Vec3f>                normals(n, DefaultNormal);

    for(const GeoStream::Run& run : runs)
    {
        const UInt32 b    = run.begin;
        auto         face = [&](std::vector<UInt32> vertices) { return polygonNormal(pos, vertices); };
        switch(run.type)
        {
        case GL_TRIANGLES:
        case GL_QUADS: {
            const UInt32 size = run.type == GL_TRIANGLES ? 3 : 4;
            // Vertices left over at the end form no face and keep the default: a triangle run of 7
            // stops after f = 3, leaving the last one.
            for(UInt32 f = 0; f + size <= run.length; f += size)
            {
                std::vector<UInt32> vertices;
                for(UInt32 k = 0; k < size; ++k)
                    vertices.push_back(b + f + k);
                const Vec3f normal = face(vertices);
                for(UInt32 v : vertices)
                    normals[v] = normal;
            }
            break;
        }
        case GL_POLYGON: {
            std::vector<UInt32> vertices;
            for(UInt32 k = 0; k < run.length; ++k)
                vertices.push_back(b + k);
            const Vec3f normal = face(vertices);
            for(UInt32 v : vertices)
                normals[v] = normal;
            break;
        }
        case GL_TRIANGLE_STRIP:
        case GL_TRIANGLE_FAN: {
            // Vertex t + 2 completes triangle t; the first two take triangle 0's.
            const UInt32 count = TriangleIterator::countTriangles(run.type, run.length);
            // A strip of 5 vertices has 3 triangles: the first sets vertices 0 to 2, the next two
            // set vertices 3 and 4. A run too short for a triangle keeps the default.
            for(UInt32 t = 0; t < count; ++t)
            {
                UInt32 c[3];
                TriangleIterator::getCorners(run.type, t, c);
                const Vec3f normal = face({b + c[0], b + c[1], b + c[2]});
                normals[b + t + 2] = normal;
                if(t == 0)
                    normals[b] = normals[b + 1] = normal;
            }
            break;
        }
        case GL_QUAD_STRIP: {
            // Quad q is completed by vertices 2q + 2 and 2q + 3.
            for(UInt32 q = 0; 2 * q + 3 < run.length; ++q)
            {
                // Strip vertices come in pairs across the strip, so the last two are swapped to
                // walk round the outline: 0, 1, 3, 2 for the first quad. In stored order the
                // outline would cross itself and its normal would be wrong.
                const Vec3f normal     = face({b + 2 * q, b + 2 * q + 1, b + 2 * q + 3, b + 2 * q + 2});
                normals[b + 2 * q + 2] = normals[b + 2 * q + 3] = normal;
                if(q == 0)
                    normals[b] = normals[b + 1] = normal;
            }
            break;
        }
        default:
            break; // points and lines keep the default
        }
    }
    // Stored only now, after the last read of positions through `pos`.
    GeoStream::storeAttribute<GeoVec3fProperty>(geo, Geometry::NormalsIndex, normals);
}

} // namespace OSG
