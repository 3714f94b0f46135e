// A scene as a scene model saves it (FILE_ROOT with SCENE, BEACONS, CAMERAS and
// PLUGIN_DATA) built from the library's own types comes back whole from both native
// formats: cores, materials and chunks, geometry with every property and its own index
// per slot, lights and cameras with their beacons, names and plug-in data.
#include "OSGBlendChunk.h"
#include "OSGChunkMaterial.h"
#include "OSGComponentTransform.h"
#include "OSGDirectionalLight.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGroup.h"
#include "OSGMaterialChunk.h"
#include "OSGMaterialGroup.h"
#include "OSGName.h"
#include "OSGPerspectiveCamera.h"
#include "OSGPointLight.h"
#include "OSGPolygonChunk.h"
#include "OSGSceneFileHandler.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleStage.h"
#include "OSGSolidBackground.h"
#include "OSGSpotLight.h"
#include "OSGSwitch.h"
#include "OSGTestAttachment.h"
#include "OSGTransform.h"
#include "OSGTwoSidedLightingChunk.h"

#include "SceneFileTestUtil.h"
#include "TestNodes.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

using OSGTest::makeNamedGroup;
using OSGTest::makeNode;

// Builds a model scene in memory, writes it in each native format, reads it back and compares the
// two graphs. quad() supplies geometries with many properties and separate indices, and ModelScene
// hangs them, with lights, cameras, materials and attachments, into the layout it inherits. The
// test first compares the whole graphs, then looks up single parts by child position, so the order
// in which ModelScene adds children is part of what the test relies on. Several objects are
// deliberately used in more than one place, because sharing must survive the round trip as well as
// values.
GeometryTransitPtr quad(Material* material)
{
    GeometryTransitPtr     geo   = Geometry::create();
    GeoUInt8PropertyRecPtr types = GeoUInt8Property::create();
    // Types and lengths run in parallel, one entry for each primitive: here one GL_QUADS primitive
    // of 4 vertices.
    types->push_back(GL_QUADS);
    GeoUInt32PropertyRecPtr lengths = GeoUInt32Property::create();
    lengths->push_back(4);
    geo->setTypes(types);
    geo->setLengths(lengths);

    GeoPnt3fPropertyRecPtr positions = GeoPnt3fProperty::create();
    for(const Pnt3f& p : {Pnt3f(0, 0, 0), Pnt3f(1, 0, 0), Pnt3f(1, 1, 0), Pnt3f(0, 1, 0)})
        positions->push_back(p);
    geo->setPositions(positions);
    GeoVec3fPropertyRecPtr normals = GeoVec3fProperty::create();
    normals->push_back(Vec3f(0, 0, 1));
    geo->setNormals(normals);
    GeoColor4fPropertyRecPtr colors = GeoColor4fProperty::create();
    colors->push_back(Color4f(1, 0, 0, 1));
    colors->push_back(Color4f(0, 1, 0, 0.5f));
    geo->setColors(colors);
    GeoColor3fPropertyRecPtr secondary = GeoColor3fProperty::create();
    secondary->push_back(Color3f(0.25f, 0.5f, 0.75f));
    geo->setSecondaryColors(secondary);
    for(UInt16 unit = 0; unit < 8; ++unit)
    {
        GeoVec2fPropertyRecPtr tex = GeoVec2fProperty::create();
        // The low bit of i gives u and the next bit v, so i = 0..3 yields (0,0), (1,0), (0,1),
        // (1,1). Adding the unit to u makes each set different: unit 3 has u from 3 to 4, so
        // swapped units would show.
        for(UInt32 i = 0; i < 4; ++i)
            tex->push_back(Vec2f(static_cast<Real32>(i & 1) + unit, static_cast<Real32>(i >> 1)));
        geo->setProperty(tex, Geometry::TexCoordsIndex + unit);
    }
    GeoVec4fPropertyRecPtr extra = GeoVec4fProperty::create();
    extra->push_back(Vec4f(1, 2, 3, 4));
    geo->setProperty(extra, 1);

    // Multi-index: positions and texture coordinates by one index, normals and colours
    // by their own.
    GeoUInt32PropertyRecPtr indices = GeoUInt32Property::create();
    for(UInt32 i : {0u, 1u, 2u, 3u})
        indices->push_back(i);
    geo->setIndices(indices);
    // The three indices use different integer types (32, 16 and 8 bits), so each width goes
    // through the file. There is a single normal, hence four entries of 0.
    GeoUInt16PropertyRecPtr normalIndex = GeoUInt16Property::create();
    for(UInt16 i = 0; i < 4; ++i)
        normalIndex->push_back(0);
    geo->setIndex(normalIndex, Geometry::NormalsIndex);
    GeoUInt8PropertyRecPtr colorIndex = GeoUInt8Property::create();
    // Corners 0 and 3 take the opaque red, corners 1 and 2 the half-transparent green.
    for(UInt8 i : {0, 1, 1, 0})
        colorIndex->push_back(i);
    geo->setIndex(colorIndex, Geometry::ColorsIndex);
    geo->setMaterial(material);
    geo->setDlistCache(false);
    return geo;
}

// Fills the layout's nodes (beacons, cameras, scene and data) with content. Objects refer to one
// another across branches, as lights do to beacons, so a reader has to restore links as well as
// the tree.
struct ModelScene : OSGTest::ModelLayout
{
    ModelScene()
    {
        // Lights with beacons under BEACONS; the model lies below the lights.
        TransformRecPtr sunPose = Transform::create();
        Matrix          m;
        // The test looks for this translation again in the world matrix of the sun's beacon.
        m.setTranslate(0, 10, 0);
        sunPose->setMatrix(m);
        NodeRecPtr sunBeacon  = makeNode(sunPose, "sun beacon");
        NodeRecPtr lampBeacon = makeNode(TransformRecPtr(Transform::create()), "lamp beacon");
        beacons->addChild(sunBeacon);
        beacons->addChild(lampBeacon);

        DirectionalLightRecPtr sun = DirectionalLight::create();
        sun->setDirection(Vec3f(0, -1, 0));
        sun->setBeacon(sunBeacon);
        sun->setDiffuse(Color4f(1, 0.9f, 0.8f, 1));
        SpotLightRecPtr lamp = SpotLight::create();
        lamp->setBeacon(lampBeacon);
        lamp->setSpotCutOff(0.5f);
        lamp->setPosition(Pnt3f(1, 2, 3));
        lamp->setLinearAttenuation(0.25f);
        NodeRecPtr sunNode  = makeNode(sun, "Sun");
        NodeRecPtr lampNode = makeNode(lamp, "Lamp");
        scene->addChild(sunNode);
        // The lamp hangs below the sun, and the stage and model below the lamp, so the path to the
        // model leads through both lights.
        sunNode->addChild(lampNode);

        // Camera with its beacon under CAMERAS, held by a stage with a background.
        NodeRecPtr camBeacon = makeNode(TransformRecPtr(Transform::create()), "view_DefaultCamera beacon");
        cameras->addChild(camBeacon);
        PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
        camera->setBeacon(camBeacon);
        camera->setFov(0.8f);
        camera->setNear(0.05f);
        camera->setFar(500);
        setName(camera, "view_DefaultCamera");
        SolidBackgroundRecPtr background = SolidBackground::create();
        background->setColor(Color3f(0.1f, 0.2f, 0.3f));
        SimpleStageRecPtr stage = SimpleStage::create();
        // The camera is no node core: it is reached through this field, and its beacon lies in
        // another branch.
        stage->setCamera(camera);
        stage->setBackground(background);
        // Added before the model, which makes the stage child 0 of the lamp and the model child 1;
        // the test finds the model by that position.
        lampNode->addChild(makeNode(stage, "stage"));

        // Materials: one SimpleMaterial shared by two geometries, a chunk material with
        // chunks shared with it.
        SimpleMaterialRecPtr shared = SimpleMaterial::create();
        shared->setDiffuse(Color3f(0.2f, 0.4f, 0.6f));
        shared->setTransparency(0.25f);
        setName(shared, "HighlightMaterial");
        BlendChunkRecPtr blend = BlendChunk::create();
        blend->setSrcFactor(GL_SRC_ALPHA);
        PolygonChunkRecPtr polygon = PolygonChunk::create();
        polygon->setFrontMode(GL_LINE);
        // The same blend chunk goes into the chunk material below, so one chunk belongs to two
        // materials.
        shared->addChunk(blend);
        ChunkMaterialRecPtr chunks = ChunkMaterial::create();
        chunks->addChunk(blend);
        chunks->addChunk(polygon);
        chunks->addChunk(MaterialChunkRecPtr(MaterialChunk::create()));
        chunks->addChunk(TwoSidedLightingChunkRecPtr(TwoSidedLightingChunk::create()));

        ComponentTransformRecPtr place = ComponentTransform::create();
        place->setTranslation(Vec3f(1, 2, 3));
        place->setScale(Vec3f(2, 2, 2));
        place->setRotation(Quaternion(Vec3f(0, 0, 1), 0.3f));
        NodeRecPtr model = makeNode(place, "model");
        lampNode->addChild(model);

        MaterialGroupRecPtr override = MaterialGroup::create();
        override->setMaterial(chunks);
        NodeRecPtr looks = makeNode(override, "looks");
        model->addChild(looks);
        GeometryRecPtr first  = quad(shared);
        GeometryRecPtr second = quad(shared);
        // Replaces only the positions; the second quad keeps its own normals, equal in value but a
        // separate object. The test checks both sides of this.
        second->setPositions(first->getPositions()); // one property in two geometries
        looks->addChild(makeNode(first, "first quad"));
        // No name is given here, so the scene also holds a node made without one.
        looks->addChild(makeNode(second, nullptr));

        SwitchRecPtr choose = Switch::create();
        choose->setChoice(1);
        NodeRecPtr variants = makeNode(choose, "variants");
        model->addChild(variants);
        // The first geometry gets a second parent node, so one core is used in two branches.
        variants->addChild(makeNode(first, "first again"));
        variants->addChild(makeNamedGroup("empty"));

        TestAttachmentRecPtr settings = TestAttachment::create();
        settings->setLabel("plug-in settings");
        NodeRecPtr one = makeNamedGroup("Pickmark data");
        NodeRecPtr two = makeNamedGroup("Overlay data");
        one->addAttachment(settings);
        // The same attachment sits on both nodes, here under binding 7, so both the sharing and
        // the binding have to be kept.
        two->addAttachment(settings, 7);
        data->addChild(one);
        data->addChild(two);
    }
};

// The parameter is the file suffix, which selects the format. GoogleTest makes a new fixture for
// each test run, so each format has a folder of its own.
class SceneLayoutRoundTrip : public ::testing::TestWithParam<const char*>
{
  protected:
    VyrTest::TempDir _folder;
};

TEST_P(SceneLayoutRoundTrip, TheWholeLayoutComesBack)
{
    ModelScene  model;
    std::string path = _folder.file(std::string("model.") + GetParam());
    ASSERT_TRUE(SceneFileHandler::the()->write(model.root, path.c_str()));
    NodeRecPtr copy = SceneFileHandler::the()->read(path.c_str());
    ASSERT_NE(copy, nullptr);
    // compareGraphs returns a list of differences; comparing it with an empty list makes a failure
    // print each of them.
    EXPECT_EQ(OSGTest::compareGraphs(model.root, copy), std::vector<std::string>());

    // The parts a model merge looks for, by name.
    EXPECT_STREQ(getName(copy), "FILE_ROOT");
    Node* scene = copy->getChild(0);
    EXPECT_STREQ(getName(scene), "SCENE");
    EXPECT_STREQ(getName(scene->getChild(0)), "BEACONS");
    EXPECT_STREQ(getName(scene->getChild(1)), "CAMERAS");
    EXPECT_STREQ(getName(copy->getChild(1)), "PLUGIN_DATA");
    EXPECT_EQ(copy->getChild(1)->getNChildren(), 2u);

    // Children 0 and 1 of SCENE are BEACONS and CAMERAS, so the sun is child 2.
    auto* sun = dynamic_cast<DirectionalLight*>(scene->getChild(2)->getCore());
    ASSERT_NE(sun, nullptr);
    // Compares pointers: the light must refer to the very node under the copy's BEACONS, not to a
    // second node of equal content.
    EXPECT_EQ(sun->getBeacon(), scene->getChild(0)->getChild(0));
    // Column 3 of the matrix holds the translation, so the 10 set on the beacon's y axis appears
    // as (0, 10, 0, 1).
    EXPECT_EQ(sun->getBeacon()->getToWorld()[3], Vec4f(0, 10, 0, 1));

    // From SCENE: child 2 is the sun, its child 0 the lamp, and the lamp's child 1 the model,
    // after the stage.
    Node* model3 = scene->getChild(2)->getChild(0)->getChild(1);
    auto* looks  = dynamic_cast<MaterialGroup*>(model3->getChild(0)->getCore());
    ASSERT_NE(looks, nullptr);
    auto* chunks = dynamic_cast<ChunkMaterial*>(looks->getMaterial());
    ASSERT_NE(chunks, nullptr);
    // Blend, polygon, material and two-sided lighting chunk.
    EXPECT_EQ(chunks->getNChunks(), 4u);
    EXPECT_NE(chunks->find(*TwoSidedLightingChunk::getStaticClass()), nullptr);
    auto* first  = dynamic_cast<Geometry*>(model3->getChild(0)->getChild(0)->getCore());
    auto* second = dynamic_cast<Geometry*>(model3->getChild(0)->getChild(1)->getCore());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getMaterial(), second->getMaterial());
    // Shared positions must come back as one object, while the normals, equal but separate before,
    // must not be merged into one.
    EXPECT_EQ(first->getPositions(), second->getPositions());
    EXPECT_NE(first->getNormals(), second->getNormals());
    // Child 1 of the model is the switch; its first child must hold the same core as the first
    // quad, not a copy.
    EXPECT_EQ(model3->getChild(1)->getChild(0)->getCore(), first);
    EXPECT_STREQ(getName(first->getMaterial()), "HighlightMaterial");
    EXPECT_FALSE(first->isSingleIndex());
    // The last of the eight texture units, with one value for each corner; losing the upper slots
    // would show here.
    EXPECT_EQ(first->getProperty(Geometry::TexCoords7Index)->size(), 4u);

    // Walks the restored geometry through its types, lengths and indices: one quad of 4 vertices
    // splits into 2 triangles.
    UInt32 triangles = 0;
    for(TriangleIterator it = first->beginTriangles(); it != first->endTriangles(); ++it)
        ++triangles;
    EXPECT_EQ(triangles, 2u);
}

INSTANTIATE_TEST_SUITE_P(Formats, SceneLayoutRoundTrip, ::testing::Values("osb", "osg"));

} // namespace
