/*
 * Builds four small scenes by hand, from a bare node to trees with geometry, lights and a stage.
 * Their objects refer to each other across the tree: cores, chunks and properties are used from
 * more than one place, and a light and a camera point at a node elsewhere. A reader or writer thus
 * has to keep shared objects shared and resolve references, besides storing plain values.
 * makeSeedScenes collects the scenes in a fixed order.
 */
#include "SceneFileFuzzSeeds.h"

#include "TestNodes.h"

#include "OSGBlendChunk.h"
#include "OSGComponentTransform.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGroup.h"
#include "OSGImage.h"
#include "OSGMaterialChunk.h"
#include "OSGMaterialGroup.h"
#include "OSGName.h"
#include "OSGPerspectiveCamera.h"
#include "OSGPointLight.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleStage.h"
#include "OSGSolidBackground.h"
#include "OSGSwitch.h"
#include "OSGTextureObjChunk.h"
#include "OSGTransform.h"

namespace OSGFuzz
{

using namespace OSG;

namespace
{

using OSGTest::makeNamedGroup;
using OSGTest::makeNode;

NodeTransitPtr layout()
{
    NodeRecPtr root  = makeNamedGroup("FILE_ROOT");
    NodeRecPtr scene = makeNamedGroup("SCENE");
    NodeRecPtr data  = makeNamedGroup("PLUGIN_DATA");
    root->addChild(scene);
    root->addChild(data);

    TransformRecPtr pose = Transform::create();
    Matrix          m;
    m.setTranslate(1, 2, 3);
    pose->setMatrix(m);
    // The quotation marks belong to the name, so a text format that quotes its strings has to
    // escape them to read the same name back.
    NodeRecPtr beacon = makeNode(pose, "beacon \"one\"");
    scene->addChild(beacon);
    // The same core under a second node, this one given no name: both nodes must share one
    // transform after reading, not hold two equal ones.
    scene->addChild(makeNode(pose, nullptr));

    MaterialChunkRecPtr material = MaterialChunk::create();
    BlendChunkRecPtr    blend    = BlendChunk::create();
    data->addAttachment(material);
    // Attached under binding 2 instead of the default one, so the binding has to be stored along
    // with the chunk.
    data->addAttachment(blend, 2);
    // The chunk already attached to `data`, now with a second owner.
    beacon->addAttachment(material);
    return NodeTransitPtr(root.get());
}

NodeTransitPtr geometry()
{
    GeoPnt3fPropertyRecPtr   positions = GeoPnt3fProperty::create();
    GeoVec3fPropertyRecPtr   normals   = GeoVec3fProperty::create();
    GeoColor4fPropertyRecPtr colors    = GeoColor4fProperty::create();
    GeoVec2fPropertyRecPtr   texCoords = GeoVec2fProperty::create();
    for(UInt32 i = 0; i < 4; ++i)
    {
        // The low bit of i is x and the next bit y, so 0 to 3 give the corners (0,0), (1,0), (0,1)
        // and (1,1) of a unit square.
        Real32 x = static_cast<Real32>(i & 1), y = static_cast<Real32>(i >> 1);
        positions->push_back(Pnt3f(x, y, 0));
        normals->push_back(Vec3f(0, 0, 1));
        colors->push_back(Color4f(x, y, 1, 0.5f));
        texCoords->push_back(Vec2f(x, y));
    }
    GeoUInt32PropertyRecPtr indices = GeoUInt32Property::create();
    for(UInt32 i : {0u, 1u, 2u, 2u, 1u, 3u})
        indices->push_back(i);
    // The normals get an index of their own, with 16-bit entries beside the 32-bit ones above. It
    // needs one entry for each of the six triangle corners, and all six pick normal 0, so the
    // other three normals are stored but not used.
    GeoUInt16PropertyRecPtr normalIndices = GeoUInt16Property::create();
    for(UInt16 i = 0; i < 6; ++i)
        normalIndices->push_back(0);
    GeoUInt8PropertyRecPtr  types   = GeoUInt8Property::create();
    GeoUInt32PropertyRecPtr lengths = GeoUInt32Property::create();
    types->push_back(GL_TRIANGLES);
    // Counts the indices the primitive consumes, not its triangles: 6 indices make two triangles,
    // which share the edge from 1 to 2.
    lengths->push_back(6);

    GeometryRecPtr first = Geometry::create();
    first->setTypes(types);
    first->setLengths(lengths);
    first->setPositions(positions);
    first->setNormals(normals);
    first->setColors(colors);
    first->setTexCoords(texCoords);
    first->setIndices(indices);
    first->setIndex(normalIndices, Geometry::NormalsIndex);
    first->setMaterial(SimpleMaterialRecPtr(SimpleMaterial::create()));

    // A second geometry sharing the positions and the types.
    GeometryRecPtr second = Geometry::create();
    second->setTypes(types);
    second->setLengths(lengths);
    second->setPositions(positions);
    // The lengths and the indices are shared too. Normals, colours, texture coordinates and
    // material stay unset, which gives the seeds a geometry with empty references.
    second->setIndices(indices);

    ImageRecPtr image    = Image::create();
    const UInt8 pixels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    // Two by one pixels of four bytes take exactly the 8 bytes of the array; a larger size here
    // would read past its end.
    image->set(Image::OSG_RGBA_PF, 2, 1, 1, 1, 1, 0.0, pixels);
    TextureObjChunkRecPtr texture = TextureObjChunk::create();
    texture->setImage(image);

    NodeRecPtr root = makeNamedGroup("meshes");
    root->addChild(makeNode(first, "first"));
    root->addChild(makeNode(second, "second"));
    // No material uses the texture, so it is reached only as an attachment of the root.
    root->addAttachment(texture);
    return NodeTransitPtr(root.get());
}

// Lights and a camera with beacons, a material group, a switch and a stage.
NodeTransitPtr lights()
{
    NodeRecPtr root    = makeNamedGroup("FILE_ROOT");
    NodeRecPtr beacons = makeNamedGroup("BEACONS");
    root->addChild(beacons);
    NodeRecPtr beacon = makeNode(TransformRecPtr(Transform::create()), "lamp beacon");
    beacons->addChild(beacon);

    PointLightRecPtr lamp = PointLight::create();
    // The beacon lies in another branch than the lamp, and the camera below points at the same
    // node.
    lamp->setBeacon(beacon);
    NodeRecPtr lit = makeNode(lamp, "lamp");
    root->addChild(lit);

    SimpleMaterialRecPtr material = SimpleMaterial::create();
    material->setDiffuse(Color3f(1, 0.5f, 0));
    material->addChunk(BlendChunkRecPtr(BlendChunk::create()));
    MaterialGroupRecPtr looks = MaterialGroup::create();
    looks->setMaterial(material);
    NodeRecPtr looked = makeNode(looks, "looks");
    lit->addChild(looked);

    SwitchRecPtr choice = Switch::create();
    // Selects the child at index 0, which is the "placed" node added further down.
    choice->setChoice(0);
    NodeRecPtr switched = makeNode(choice, nullptr);
    looked->addChild(switched);
    ComponentTransformRecPtr place = ComponentTransform::create();
    place->setTranslation(Vec3f(1, 2, 3));
    switched->addChild(makeNode(place, "placed"));

    PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
    camera->setBeacon(beacon);
    SimpleStageRecPtr stage = SimpleStage::create();
    stage->setCamera(camera);
    stage->setBackground(SolidBackgroundRecPtr(SolidBackground::create()));
    root->addChild(makeNode(stage, "stage"));
    return NodeTransitPtr(root.get());
}

} // namespace

std::vector<NodeRecPtr> makeSeedScenes()
{
    std::vector<NodeRecPtr> seeds;
    // The smallest input: a node with neither core nor children.
    seeds.push_back(NodeRecPtr(Node::create()));
    seeds.push_back(NodeRecPtr(layout()));
    seeds.push_back(NodeRecPtr(geometry()));
    seeds.push_back(NodeRecPtr(lights()));
    return seeds;
}

} // namespace OSGFuzz
