/*
 * Turns plain vertex lists into OpenSG geometry nodes. Each public maker checks its input where it
 * has conditions, prepares a material with its line, point or offset chunks, and passes both to
 * one shared builder that copies the lists into geometry properties. Line and point makers
 * generate a running index list, while the triangle and general makers take theirs from the
 * caller. Since the vertex data is copied, the caller's vectors need to live only until the call
 * returns.
 */
#include "OSGUVertexListGeometryMakers.h"

#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGLineChunk.h"
#include "OSGName.h"
#include "OSGPointChunk.h"
#include "OSGPolygonChunk.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleTexturedMaterial.h"
#include "OSGUMaterials.h"

#include <numeric>

namespace OSGU {

namespace {

// Which kinds of primitive a polygon offset applies to.
enum class OffsetOf
{
    // Selects the fill switch, used for triangles and for the general maker.
    Fill,
    Line,
    Point
};

// Adds a polygon chunk with the offset when the bias or the factor is not 0.
void addPolygonOffset(OSG::ChunkMaterial* material, OSG::Real32 bias, OSG::Real32 factor, OffsetOf kind)
{
    // One non-zero value is enough: bias 0 with factor 1 still adds the chunk, while 0 and 0 leave
    // the material without one.
    if (bias == 0.f && factor == 0.f)
        return;
    OSG::PolygonChunkRecPtr polygon = OSG::PolygonChunk::create();
    polygon->setOffsetBias(bias);
    polygon->setOffsetFactor(factor);
    // Exactly one of the three switches ends up on, because kind holds a single value.
    polygon->setOffsetFill(kind == OffsetOf::Fill);
    polygon->setOffsetLine(kind == OffsetOf::Line);
    polygon->setOffsetPoint(kind == OffsetOf::Point);
    material->addChunk(polygon, -2);
}

OSG::SimpleMaterialTransitPtr unlitMaterial()
{
    // Lighting is off, so the colours appear as given instead of being shaded by the scene's
    // lights.
    OSG::SimpleMaterialTransitPtr material = OSG::SimpleMaterial::create();
    material->setLit(false);
    return material;
}

// The vertex data of one primitive; null pointers for lists the geometry does not get.
struct VertexLists
{
    // Held by reference, not copied, so the vectors must outlive this object. The makers build it
    // as a temporary in the call to buildNode, which keeps everything alive long enough.
    const std::vector<OSG::Pnt3f>& positions;
    // A pointer, so a maker can say that it has no colours at all. A list that is present but
    // shorter than the positions is dropped by buildNode as well.
    const std::vector<OSG::Color3f>* colors;
    const std::vector<OSG::Vec3f>* normals;
    // Unlike colours and normals, this list is not measured in buildNode; whoever sets it must
    // supply at least one entry per position.
    const std::vector<OSG::Vec2f>* texCoords;
    // Indexes the positions and, with the same number, the colours, normals and texture
    // coordinates, so each value has to be below positions.size().
    const std::vector<OSG::UInt32>& indices;
};

std::vector<OSG::UInt32> sequence(std::size_t count)
{
    // Counts up from 0, so vertices are drawn in list order: a count of 4 gives 0, 1, 2, 3, and a
    // count of 0 gives an empty list.
    std::vector<OSG::UInt32> indices(count);
    std::iota(indices.begin(), indices.end(), 0u);
    return indices;
}

// A node holding a new geometry of one primitive over the lists, with the material (its see-through
// form when `xray`).
OSG::NodeTransitPtr buildNode(const VertexLists& lists, OSG::UInt8 type, OSG::ChunkMaterial* material, const char* name,
                              bool xray, bool displayListCache = true)
{
    OSG::NodeTransitPtr node = OSG::Node::create();
    OSG::GeometryRecPtr geometry = OSG::Geometry::create();
    if (!node || !geometry)
        return node;
    node->setCore(geometry);
    // Only ever switched off here; with true the geometry keeps whatever setting it was created
    // with.
    if (!displayListCache)
        geometry->setDlistCache(false);
    if (name)
        OSG::setName(node.get(), name);
    if (xray) {
        OSG::MultiPassMaterialRecPtr seeThrough = makeXRayMaterial(material);
        geometry->setMaterial(seeThrough);
    } else {
        geometry->setMaterial(material);
    }

    const std::size_t n = lists.positions.size();
    OSG::GeoUInt8PropertyRecPtr types = OSG::GeoUInt8Property::create();
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    OSG::GeoUInt32PropertyRecPtr indices = OSG::GeoUInt32Property::create();
    OSG::GeoColor3fPropertyRecPtr colors;
    // Needs at least n entries because the copy loop reads one per position. With 4 positions, 3
    // colours are ignored altogether, while 6 are accepted and the last 2 left unused.
    if (lists.colors && lists.colors->size() >= n)
        colors = OSG::GeoColor3fProperty::create();
    OSG::GeoVec3fPropertyRecPtr normals;
    if (lists.normals && lists.normals->size() >= n)
        normals = OSG::GeoVec3fProperty::create();
    OSG::GeoVec2fPropertyRecPtr texCoords;
    if (lists.texCoords)
        texCoords = OSG::GeoVec2fProperty::create();
    // Stopping here returns the node with its core, name and material but without vertex data.
    // Colours and normals are missing from the test because the geometry can do without them.
    if (!types || !lengths || !positions || !indices || (lists.texCoords && !texCoords))
        return node;

    types->push_back(type);
    // The length counts indices, not positions: a quad made of two triangles has 4 positions and 6
    // indices, so the single entry is 6.
    lengths->push_back(static_cast<OSG::UInt32>(lists.indices.size()));
    // The optional lists are filled in step with the positions, so entry i of every property
    // belongs to the same vertex and one index list can serve them all.
    for (std::size_t i = 0; i < n; ++i) {
        positions->push_back(lists.positions[i]);
        if (colors)
            colors->push_back((*lists.colors)[i]);
        if (normals)
            normals->push_back((*lists.normals)[i]);
        if (texCoords)
            texCoords->push_back((*lists.texCoords)[i]);
    }
    for (OSG::UInt32 index : lists.indices)
        indices->push_back(index);

    // The properties are attached only once they are completely filled.
    geometry->setTypes(types);
    geometry->setLengths(lengths);
    geometry->setPositions(positions);
    geometry->setIndices(indices);
    if (colors)
        geometry->setColors(colors);
    if (normals)
        geometry->setNormals(normals);
    if (texCoords)
        geometry->setTexCoords(texCoords);
    return node;
}

OSG::NodeTransitPtr makeLineNode(const std::vector<OSG::Pnt3f>& positions, const std::vector<OSG::Color3f>& colors,
                                 OSG::Real32 lineWidth, OSG::Real32 offsetBias, OSG::Real32 offsetFactor,
                                 const char* name, bool xray, OSG::UInt8 type)
{
    // A single position cannot form a segment, so no node is made for it.
    if (positions.size() < 2)
        return OSG::NodeTransitPtr();
    OSG::SimpleMaterialRecPtr material = unlitMaterial();
    OSG::LineChunkRecPtr line = OSG::LineChunk::create();
    line->setWidth(lineWidth);
    line->setSmooth(true);
    material->addChunk(line, -2);
    addPolygonOffset(material, offsetBias, offsetFactor, OffsetOf::Line);
    // Named rather than passed as a temporary expression, since the vertex lists keep a reference
    // to it while the node is built.
    const std::vector<OSG::UInt32> indices = sequence(positions.size());
    return buildNode({positions, &colors, nullptr, nullptr, indices}, type, material, name, xray);
}

} // namespace

OSG::NodeTransitPtr makeGeometryNode(const std::vector<OSG::Pnt3f>& positions, const std::vector<OSG::Color3f>& colors,
                                     const std::vector<OSG::UInt32>& indices, OSG::UInt8 primitiveType,
                                     OSG::Real32 offsetBias, OSG::Real32 offsetFactor, const char* name, bool xray,
                                     OSG::Real32 transparency, const std::vector<OSG::Vec3f>& normals)
{
    OSG::SimpleMaterialRecPtr material = unlitMaterial();
    // Zero or a negative value leaves the material's own transparency untouched.
    if (transparency > 0.f)
        material->setTransparency(transparency);
    addPolygonOffset(material, offsetBias, offsetFactor, OffsetOf::Fill);
    // There is no count check in this maker: empty lists still yield a node, whose one primitive
    // has length 0.
    return buildNode({positions, &colors, &normals, nullptr, indices}, primitiveType, material, name, xray);
}

OSG::NodeTransitPtr makeTrianglesNode(const std::vector<OSG::Pnt3f>& positions, const std::vector<OSG::Color3f>& colors,
                                      const std::vector<OSG::UInt32>& indices, OSG::Real32 offsetBias,
                                      OSG::Real32 offsetFactor, const char* name, bool xray,
                                      const std::vector<OSG::Vec3f>& normals)
{
    // The 0 passed for transparency skips that setting, which keeps the triangles opaque.
    return makeGeometryNode(positions, colors, indices, GL_TRIANGLES, offsetBias, offsetFactor, name, xray, 0.f,
                            normals);
}

OSG::NodeTransitPtr makeLinesNode(const std::vector<OSG::Pnt3f>& positions, const std::vector<OSG::Color3f>& colors,
                                  OSG::Real32 lineWidth, OSG::Real32 offsetBias, OSG::Real32 offsetFactor,
                                  const char* name, bool xray)
{
    // GL_LINES takes positions in pairs, so a leftover one is not drawn: 5 positions give 2 lines.
    return makeLineNode(positions, colors, lineWidth, offsetBias, offsetFactor, name, xray, GL_LINES);
}

OSG::NodeTransitPtr makeLineStripNode(const std::vector<OSG::Pnt3f>& positions, const std::vector<OSG::Color3f>& colors,
                                      OSG::Real32 lineWidth, OSG::Real32 offsetBias, OSG::Real32 offsetFactor,
                                      const char* name, bool xray, bool closed)
{
    // The loop adds the segment from the last position back to the first: 4 positions give 4
    // segments when closed and 3 when open.
    return makeLineNode(positions, colors, lineWidth, offsetBias, offsetFactor, name, xray,
                        closed ? GL_LINE_LOOP : GL_LINE_STRIP);
}

OSG::NodeTransitPtr makePointsNode(const std::vector<OSG::Pnt3f>& positions, const std::vector<OSG::Color3f>& colors,
                                   OSG::Real32 pointSize, OSG::Real32 offsetBias, OSG::Real32 offsetFactor,
                                   const char* name, bool smooth, bool xray, bool displayListCache)
{
    if (positions.empty())
        return OSG::NodeTransitPtr();
    OSG::SimpleMaterialRecPtr material = unlitMaterial();
    OSG::PointChunkRecPtr point = OSG::PointChunk::create();
    point->setSize(pointSize);
    point->setSmooth(smooth);
    material->addChunk(point, -2);
    addPolygonOffset(material, offsetBias, offsetFactor, OffsetOf::Point);
    const std::vector<OSG::UInt32> indices = sequence(positions.size());
    return buildNode({positions, &colors, nullptr, nullptr, indices}, GL_POINTS, material, name, xray,
                     displayListCache);
}

OSG::NodeTransitPtr makeTexturedTrianglesNode(const std::vector<OSG::Pnt3f>& positions,
                                              const std::vector<OSG::Vec2f>& texCoords, OSG::ImageRecPtr image,
                                              const std::vector<OSG::UInt32>& indices, OSG::Real32 offsetBias,
                                              OSG::Real32 offsetFactor, const char* name, bool xray)
{
    // The equal counts are what allow buildNode to read a texture coordinate for each position
    // without a check of its own.
    if (indices.size() < 3 || texCoords.size() != positions.size() || !image)
        return OSG::NodeTransitPtr();
    OSG::SimpleTexturedMaterialRecPtr material = OSG::SimpleTexturedMaterial::create();
    // Nearest filtering picks a single texel from a single mipmap level, so neighbouring image
    // colours are not blended when the texture is drawn.
    material->setMinFilter(GL_NEAREST_MIPMAP_NEAREST);
    material->setMagFilter(GL_NEAREST);
    material->setImage(image);
    addPolygonOffset(material, offsetBias, offsetFactor, OffsetOf::Fill);
    return buildNode({positions, nullptr, nullptr, &texCoords, indices}, GL_TRIANGLES, material, name, xray);
}

} // namespace OSGU
