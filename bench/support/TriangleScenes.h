#pragma once
// The benchmarks' triangle scenes: a lit triangle geometry from its vertex, normal and index lists,
// the 100-triangle cell the frame benchmarks draw per node, and a grid of such cells, each under its
// own Transform.

#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGL.h"
#include "OSGGroup.h"
#include "OSGNode.h"
#include "OSGSimpleMaterial.h"
#include "OSGTransform.h"

#include <cmath>

namespace Bench {

// One geometry of GL_TRIANGLES (or of `mode`'s primitives) over the indexed positions and normals,
// drawn with the material (none: the caller sets one).
inline OSG::GeometryTransitPtr makeTriangles(OSG::GeoPnt3fProperty* positions, OSG::GeoVec3fProperty* normals,
                                             OSG::GeoUInt32Property* indices, OSG::SimpleMaterial* material,
                                             GLenum mode = GL_TRIANGLES)
{
    using namespace OSG;
    GeoUInt8PropertyRecPtr types = GeoUInt8Property::create();
    GeoUInt32PropertyRecPtr lengths = GeoUInt32Property::create();
    types->push_back(UInt8(mode));
    lengths->push_back(UInt32(indices->size()));
    GeometryTransitPtr geo = Geometry::create();
    geo->setTypes(types);
    geo->setLengths(lengths);
    geo->setPositions(positions);
    geo->setNormals(normals);
    geo->setIndices(indices);
    geo->setMaterial(material);
    return geo;
}

// The cell: 10 x 5 quads, two triangles each, on 1 x 0.5 in the xy plane, slightly bent so its
// normals vary.
const int CellColumns = 10, CellRows = 5;
const int CellTriangles = 2 * CellColumns * CellRows;

inline OSG::GeometryTransitPtr makeCell(OSG::SimpleMaterial* material)
{
    using namespace OSG;
    GeoPnt3fPropertyRecPtr pos = GeoPnt3fProperty::create();
    GeoVec3fPropertyRecPtr nor = GeoVec3fProperty::create();
    GeoUInt32PropertyRecPtr idx = GeoUInt32Property::create();
    for (int y = 0; y <= CellRows; ++y)
        for (int x = 0; x <= CellColumns; ++x) {
            const float fx = x / float(CellColumns), fy = y / float(CellRows);
            pos->push_back(Pnt3f(fx, fy * 0.5f, 0.1f * fx * (1.f - fx)));
            Vec3f n(-0.1f * (1.f - 2.f * fx), 0.f, 1.f);
            n.normalize();
            nor->push_back(n);
        }
    for (int y = 0; y < CellRows; ++y)
        for (int x = 0; x < CellColumns; ++x) {
            const UInt32 a = y * (CellColumns + 1) + x, b = a + 1, c = a + CellColumns + 1, d = c + 1;
            for (UInt32 i : {a, b, d, a, d, c})
                idx->push_back(i);
        }
    return makeTriangles(pos, nor, idx, material);
}

// A grid of nodes centred on the view axis at z = -distance, filling the view of a 45 degrees
// vertical field of view (the viewer's start pose).
inline OSG::NodeTransitPtr makeCellGrid(int nodes, float& distance)
{
    using namespace OSG;
    const int side = int(std::ceil(std::sqrt(double(nodes))));
    SimpleMaterialRecPtr material = SimpleMaterial::create();
    material->setDiffuse(Color3f(0.8f, 0.6f, 0.3f));
    NodeTransitPtr root = Node::create();
    root->setCore(Group::create());
    for (int i = 0; i < nodes; ++i) {
        Matrix m;
        m.setTranslate(float(i % side) - side / 2.f, float(i / side) * 0.75f - side * 0.375f, 0.f);
        TransformRecPtr xform = Transform::create();
        xform->setMatrix(m);
        NodeRecPtr leaf = Node::create();
        leaf->setCore(makeCell(material));
        NodeRecPtr node = Node::create();
        node->setCore(xform);
        node->addChild(leaf);
        root->addChild(node);
    }
    distance = side * 0.375f / std::tan(0.3926991f) * 1.05f;
    return root;
}

} // namespace Bench
