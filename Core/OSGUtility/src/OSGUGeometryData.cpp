/*
 * Reads, transforms, collects and builds the geometry of a scene graph. getGeometryCore decides
 * what counts as a geometry node: collectGeometryNodes walks the tree with it, and
 * collectWorldTriangles turns the nodes found into world-space triangles. The readers return
 * copies, the two transform functions change the property in place, and mergeGeometries and
 * makePlaceholderGeometry create new cores. A missing node, geometry or property gives an empty
 * list, false or null.
 */
#include "OSGUGeometryData.h"

#include "Logger.h"
#include "OSGGeoProperties.h"

namespace OSGU {

namespace {

// The values of a property stored exactly as `Property`.
template <class Property, class Value>
std::vector<Value> typedValues(OSG::GeoVectorProperty* property)
{
    std::vector<Value> values;
    // The type must match exactly, since the static_cast below relies on it; a property of another
    // type, such as 4-component positions, gives the same empty list as a missing one.
    if (!property || property->getType() != Property::getClassType())
        return values;
    const Property* typed = static_cast<const Property*>(property);
    values.reserve(typed->size());
    for (OSG::SizeT i = 0; i < typed->size(); ++i)
        values.push_back(typed->getValue(i));
    return values;
}

bool transformAsPoints(OSG::GeoVectorProperty* property, const OSG::Matrix& matrix)
{
    if (!property)
        return false;
    // The generic accessors convert from and to the stored type, so the property need not hold
    // 3-component points. Values count as points, so the matrix's translation applies: a shift of
    // 0.1 in x turns a red of 0.2 into 0.3. Geometries sharing the property see the change too.
    for (OSG::SizeT i = 0; i < property->size(); ++i)
        property->setValue(matrix.mult(property->getValue<OSG::Pnt3f>(i)), i);
    return true;
}

bool hasMergeData(const OSG::Geometry* geometry)
{
    return geometry && geometry->getPositions() && geometry->getIndices() && geometry->getLengths()
           && geometry->getNormals() && geometry->getTypes();
}

// The offset is there for indices, which refer to vertices; lengths and types use the default of
// 0.
void appendIntegrals(OSG::GeoIntegralProperty* to, const OSG::GeoIntegralProperty* from, OSG::UInt32 offset = 0)
{
    for (OSG::SizeT i = 0; i < from->size(); ++i)
        to->push_back(from->getValue<OSG::UInt32>(i) + offset);
}

} // namespace

OSG::GeometryRecPtr getGeometryCore(OSG::NodeRecPtr node)
{
    return node ? dynamic_cast<OSG::Geometry*>(node->getCore()) : nullptr;
}

std::vector<OSG::GeometryRecPtr> getGeometryCores(std::vector<OSG::NodeRecPtr> nodes)
{
    std::vector<OSG::GeometryRecPtr> cores;
    // Nodes without a geometry core are left out, so the result can be shorter than the input and
    // its positions need not match.
    for (const OSG::NodeRecPtr& node : nodes)
        if (OSG::GeometryRecPtr core = getGeometryCore(node))
            cores.push_back(core);
    return cores;
}

std::vector<OSG::Pnt3f> getGeometryPositions(OSG::GeometryRecPtr geometry)
{
    return typedValues<OSG::GeoPnt3fProperty, OSG::Pnt3f>(geometry ? geometry->getPositions() : nullptr);
}

std::vector<OSG::Vec3f> getGeometryNormals(OSG::GeometryRecPtr geometry)
{
    return typedValues<OSG::GeoVec3fProperty, OSG::Vec3f>(geometry ? geometry->getNormals() : nullptr);
}

std::vector<OSG::Color3f> getGeometryColors(OSG::GeometryRecPtr geometry)
{
    return typedValues<OSG::GeoColor3fProperty, OSG::Color3f>(geometry ? geometry->getColors() : nullptr);
}

bool transformGeometryPositions(OSG::GeometryRecPtr geometry, const OSG::Matrix& matrix)
{
    return geometry && transformAsPoints(geometry->getPositions(), matrix);
}

bool transformGeometryColors(OSG::GeometryRecPtr geometry, const OSG::Matrix& matrix)
{
    return geometry && transformAsPoints(geometry->getColors(), matrix);
}

std::vector<OSG::NodeRecPtr> collectGeometryNodes(OSG::NodeRecPtr root, bool recursive)
{
    std::vector<OSG::NodeRecPtr> nodes;
    if (!root)
        return nodes;
    // The root comes before its descendants, and children follow in order; without recursion the
    // list holds the root at most.
    if (getGeometryCore(root))
        nodes.push_back(root);
    if (recursive) {
        for (OSG::UInt32 i = 0; i < root->getNChildren(); ++i) {
            const std::vector<OSG::NodeRecPtr> below = collectGeometryNodes(root->getChild(i), true);
            nodes.insert(nodes.end(), below.begin(), below.end());
        }
    }
    return nodes;
}

std::vector<Triangle> collectWorldTriangles(OSG::NodeRecPtr root)
{
    std::vector<Triangle> triangles;
    for (const OSG::NodeRecPtr& node : collectGeometryNodes(root, true)) {
        const OSG::Matrix toWorld = node->getToWorld();
        const OSG::GeometryRecPtr geometry = getGeometryCore(node);
        // The iterator breaks strips, fans and quads into triangles, so one quad adds two entries.
        for (OSG::TriangleIterator it = geometry->beginTriangles(); it != geometry->endTriangles(); ++it) {
            Triangle triangle;
            for (int corner = 0; corner < 3; ++corner)
                triangle.corners[corner] = toWorld.mult(it.getPosition(corner));
            triangles.push_back(triangle);
        }
    }
    return triangles;
}

OSG::GeometryTransitPtr makePlaceholderGeometry(OSG::UInt64 vertexCount, OSG::UInt8 type,
                                                OSG::GeoIntegralProperty* indices)
{
    if (!indices) {
        VLOG_WARN << "OSGU::makePlaceholderGeometry: No indices given.";
        return OSG::GeometryTransitPtr();
    }
    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    OSG::GeoColor3fPropertyRecPtr colors = OSG::GeoColor3fProperty::create();
    OSG::GeoVec3fPropertyRecPtr texCoords = OSG::GeoVec3fProperty::create();
    // Positions and texture coordinates just get their size here, while the colours get one
    // constant value.
    positions->resize(vertexCount);
    texCoords->resize(vertexCount);
    for (OSG::UInt64 i = 0; i < vertexCount; ++i)
        colors->push_back(OSG::Color3f(0.5f, 0.6f, 0.9f));
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    // All indices form one primitive run: 36 indices with GL_TRIANGLES give a single length of 36,
    // that is 12 triangles.
    lengths->push_back(static_cast<OSG::UInt32>(indices->size()));
    OSG::GeoUInt8PropertyRecPtr types = OSG::GeoUInt8Property::create();
    types->push_back(type);

    // No normals are set, so mergeGeometries rejects the result until the caller adds some.
    OSG::GeometryTransitPtr geometry = OSG::Geometry::create();
    geometry->setPositions(positions);
    geometry->setIndices(indices);
    geometry->setLengths(lengths);
    geometry->setColors(colors);
    geometry->setTexCoords(texCoords);
    geometry->setTypes(types);
    return geometry;
}

OSG::GeometryTransitPtr mergeGeometries(OSG::GeometryRecPtr a, OSG::GeometryRecPtr b, const OSG::Matrix& matrixA,
                                        const OSG::Matrix& matrixB)
{
    if (!hasMergeData(a) || !hasMergeData(b)) {
        VLOG_WARN << "OSGU::mergeGeometries: Both geometries need positions, indices, lengths, normals and types.";
        return OSG::GeometryTransitPtr();
    }
    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    // Indices are 32-bit whatever the inputs use, so the shifted indices of two 16-bit geometries
    // still fit.
    OSG::GeoUInt32PropertyRecPtr indices = OSG::GeoUInt32Property::create();
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    OSG::GeoPnt3fPropertyRecPtr normals = OSG::GeoPnt3fProperty::create();
    OSG::GeoUInt8PropertyRecPtr types = OSG::GeoUInt8Property::create();
    for (const auto& [geometry, matrix] : {std::make_pair(a.get(), &matrixA), std::make_pair(b.get(), &matrixB)}) {
        const OSG::GeoVectorProperty* from = geometry->getPositions();
        for (OSG::SizeT i = 0; i < from->size(); ++i)
            positions->push_back(matrix->mult(from->getValue<OSG::Pnt3f>(i)));
    }
    // The vertices of b follow those of a, so its indices shift by a's vertex count: with 8
    // vertices in a, b's index 0 becomes 8.
    const OSG::UInt32 offset = static_cast<OSG::UInt32>(a->getPositions()->size());
    appendIntegrals(indices, a->getIndices());
    appendIntegrals(indices, b->getIndices(), offset);
    // Lengths and types belong to primitives, not vertices, so they stay unshifted, but they must
    // be appended in the same order as the indices to keep describing the right runs.
    appendIntegrals(lengths, a->getLengths());
    appendIntegrals(lengths, b->getLengths());
    for (const OSG::Geometry* geometry : {a.get(), b.get()})
        for (OSG::SizeT i = 0; i < geometry->getNormals()->size(); ++i)
            normals->push_back(geometry->getNormals()->getValue<OSG::Pnt3f>(i));
    appendIntegrals(types, a->getTypes());
    appendIntegrals(types, b->getTypes());

    OSG::GeometryTransitPtr merged = OSG::Geometry::create();
    merged->setPositions(positions);
    merged->setIndices(indices);
    merged->setLengths(lengths);
    merged->setNormals(normals);
    merged->setTypes(types);
    return merged;
}

} // namespace OSGU
