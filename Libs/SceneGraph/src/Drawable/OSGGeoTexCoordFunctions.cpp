// calcVertexTangentsProp and calcVertexTexCoordsProp2D.
#include "OSGGeoFunctions.h"

#include "OSGBoxVolume.h"
#include "OSGGeoStream.h"
#include "OSGLog.h"

namespace OSG
{

namespace
{
// Slots a function may write into: never the positions.
bool writableSlot(UInt32 slot, const char* function)
{
    if(slot != Geometry::PositionsIndex && slot < Geometry::MaxAttribs)
        return true;
    SWARNING << function << ": cannot write into slot " << slot << std::endl;
    return false;
}

bool filledSlot(const Geometry* geo, UInt32 slot, const char* function, const char* what)
{
    if(slot < Geometry::MaxAttribs && geo->getProperty(UInt16(slot)) != nullptr)
        return true;
    SWARNING << function << ": the " << what << " slot " << slot << " holds no property" << std::endl;
    return false;
}

// Some unit vector perpendicular to the unit vector `n`.
Vec3f perpendicular(const Vec3f& n)
{
    // Switching to the y axis when n lies close to x keeps the projection well away from zero:
    // with |n[0]| below 0.9 the remainder is at least about 0.43 long.
    Vec3f axis = osgAbs(n[0]) < 0.9f ? Vec3f(1.f, 0.f, 0.f) : Vec3f(0.f, 1.f, 0.f);
    Vec3f t    = axis - n * n.dot(axis);
    t.normalize();
    return t;
}
} // namespace

// Accumulates a tangent and a binormal per triangle on its corners, then makes each sum orthogonal
// to the vertex normal. Nothing is written unless both source slots are filled and both
// destination slots are writable.
void calcVertexTangentsProp(Geometry* geo, UInt32 srcTexProp, UInt32 srcNormalProp, UInt32 dstPropTan,
                            UInt32 dstPropBin)
{
    const char* const function = "calcVertexTangentsProp";
    if(!GeoStream::usable(geo, function) || !filledSlot(geo, srcTexProp, function, "texture coordinate") ||
       !filledSlot(geo, srcNormalProp, function, "normal") || !writableSlot(dstPropTan, function) ||
       !writableSlot(dstPropBin, function))
        return;

    const UInt32              n         = GeoStream::streamLength(GeoStream::collectRuns(geo));
    const GeoVectorProperty*  texCoords = geo->getProperty(UInt16(srcTexProp));
    const GeoVectorProperty*  normalsIn = geo->getProperty(UInt16(srcNormalProp));
    const std::vector<UInt32> texIndex  = GeoStream::slotIndices(geo, UInt16(srcTexProp), n);
    const std::vector<UInt32> normIndex = GeoStream::slotIndices(geo, UInt16(srcNormalProp), n);
    const std::vector<UInt32> posIndex  = GeoStream::slotIndices(geo, Geometry::PositionsIndex, n);

    // Stream vertices with the same position, texture coordinate and normal share their
    // tangent frame.
    std::unordered_map<std::string, UInt32> known;
    std::vector<UInt32>                     vertex(n);
    for(UInt32 i = 0; i < n; ++i)
    {
        // The key consists of indices, not values, so equal positions stored twice keep separate
        // frames. As in identify, the map size before insertion serves as the next id.
        const UInt32 key[3] = {posIndex[i], texIndex[i], normIndex[i]};
        vertex[i] = known.emplace(std::string(reinterpret_cast<const char*>(key), sizeof(key)), UInt32(known.size()))
                        .first->second;
    }

    std::vector<Vec3f> tangentSum(known.size()), binormalSum(known.size());
    for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it)
    {
        Vec2f uv[3];
        for(Int32 k = 0; k < 3; ++k)
            uv[k] = texCoords->getValue<Vec2f>(texIndex[UInt32(it.getIndex(k))]);
        const Vec3f  e1  = it.getPosition(1) - it.getPosition(0);
        const Vec3f  e2  = it.getPosition(2) - it.getPosition(0);
        const Vec2f  d1  = uv[1] - uv[0];
        const Vec2f  d2  = uv[2] - uv[0];
        // The tangent and binormal solve e1 = T * d1[0] + B * d1[1] and e2 = T * d2[0] + B *
        // d2[1], and det is the determinant of that system. With e1 (2,0,0), e2 (0,2,0), d1 (1,0)
        // and d2 (0,1), det is 1, T is (2,0,0) and B is (0,2,0).
        const Real32 det = d1[0] * d2[1] - d2[0] * d1[1];
        if(osgAbs(det) < Eps * Eps)
            continue; // texture coordinates without area give no direction
        const Vec3f tangent  = (e1 * d2[1] - e2 * d1[1]) / det;
        const Vec3f binormal = (e2 * d1[0] - e1 * d2[0]) / det;
        for(Int32 k = 0; k < 3; ++k)
        {
            // The vectors are added without normalizing, so triangles with longer tangents weigh
            // more in the shared frame.
            tangentSum[vertex[UInt32(it.getIndex(k))]] += tangent;
            binormalSum[vertex[UInt32(it.getIndex(k))]] += binormal;
        }
    }

    std::vector<Vec4f> tangents(n);
    std::vector<Vec3f> binormals(n);
    for(UInt32 i = 0; i < n; ++i)
    {
        Vec3f normal = normalsIn->getValue<Vec3f>(normIndex[i]);
        normal.normalize();
        // A normal that normalize() could not bring to unit length is replaced by +z, because the
        // steps below need a unit vector.
        if(normal.length() < 0.5f)
            normal = Vec3f(0.f, 0.f, 1.f);
        const Vec3f& t = tangentSum[vertex[i]];
        // Gram-Schmidt against the normal.
        Vec3f tangent = t - normal * normal.dot(t);
        // Nothing usable remains when no triangle contributed, when contributions cancel out, or
        // when the sum is parallel to the normal. Any perpendicular direction then completes the
        // frame.
        if(tangent.length() < Eps)
            tangent = perpendicular(normal);
        tangent.normalize();
        // The sign records handedness, so that cross(normal, tangent) * w points to the side of
        // the summed binormal. With normal (0,0,1), tangent (1,0,0) and binormal sum (0,-2,0), the
        // dot product is -2 and w becomes -1, as happens with mirrored texture coordinates.
        const Real32 w = normal.cross(tangent).dot(binormalSum[vertex[i]]) < 0.f ? -1.f : 1.f;
        tangents[i]    = Vec4f(tangent[0], tangent[1], tangent[2], w);
        binormals[i]   = normal.cross(tangent) * w;
    }
    // The source slots have been read completely by now, so a destination may be one of them.
    GeoStream::storeAttribute<GeoVec4fProperty>(geo, UInt16(dstPropTan), tangents);
    GeoStream::storeAttribute<GeoVec3fProperty>(geo, UInt16(dstPropBin), binormals);
}

// Projects the positions onto the two longest axes of their bounding box and scales each to 0..1.
// It works per stored position, not per stream vertex, so the primitives play no part.
void calcVertexTexCoordsProp2D(Geometry* geo, UInt32 texCoordProp)
{
    const char* const function = "calcVertexTexCoordsProp2D";
    if(!GeoStream::usable(geo, function) || !writableSlot(texCoordProp, function))
        return;

    const GeoVectorProperty* positions = geo->getPositions();
    BoxVolume                box;
    for(SizeT i = 0; i < positions->size(); ++i)
        box.extendBy(positions->getValue<Pnt3f>(i));
    Vec3f size;
    if(!box.isEmpty())
        box.getSize(size);

    // The longest axis gives s, the second longest t (ties in x, y, z order).
    UInt32 s = 0, t = 1;
    // For a size of (2, 5, 3), s becomes 1 (y); t then starts at 0 and moves to 2 (z), as 3 is
    // greater than 2. The strict comparisons let the earlier axis win a tie.
    for(UInt32 axis = 1; axis < 3; ++axis)
    {
        if(size[axis] > size[s])
            s = axis;
    }
    t = s == 0 ? 1 : 0;
    for(UInt32 axis = 0; axis < 3; ++axis)
    {
        if(axis != s && size[axis] > size[t])
            t = axis;
    }

    auto scaled = [&](const Pnt3f& p, UInt32 axis) {
        // An axis without extent gives 0 instead of dividing by zero. With a minimum of 1 and a
        // size of 4, a coordinate of 2 gives 0.25.
        return size[axis] > 0.f ? (p[axis] - box.getMin()[axis]) / size[axis] : 0.f;
    };
    GeoVec2fPropertyRecPtr texCoords = GeoVec2fProperty::create();
    auto&                  field     = texCoords->editField();
    field.reserve(positions->size());
    for(SizeT i = 0; i < positions->size(); ++i)
    {
        const Pnt3f p = positions->getValue<Pnt3f>(i);
        field.push_back(Vec2f(scaled(p, s), scaled(p, t)));
    }
    geo->setProperty(texCoords, UInt16(texCoordProp));
    // The new values run parallel to the positions, so the slot must be read through the
    // positions' index; an index of its own left from earlier values would pick the wrong ones.
    geo->setIndex(nullptr, UInt16(texCoordProp));
}

} // namespace OSG
