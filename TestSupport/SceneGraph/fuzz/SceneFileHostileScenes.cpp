/*
 * Builds scene graphs in memory that stay small themselves while a field value, a name or the way
 * their parts refer to each other asks far more of whoever reads or draws them. The builders hold
 * their parts in counted pointers while linking them and hand the finished root over as a transit
 * pointer. makeHostileScenes() runs them with fixed arguments and keeps the results in counted
 * pointers. longTypeNameText() stands apart: it returns file text, not a scene.
 */
#include "SceneFileHostileScenes.h"

#include "GLTestScenes.h"
#include "TestNodes.h"

#include "OSGAsciiSceneFormat.h"
#include "OSGGeoProperties.h"
#include "OSGImage.h"
#include "OSGMultiPassMaterial.h"
#include "OSGName.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGSimpleTexturedMaterial.h"
#include "OSGSwitch.h"
#include "OSGVisitSubTree.h"

#include <limits>

namespace OSGFuzz
{

using namespace OSG;
using OSGTest::makeNamedGroup;
using OSGTest::makeNode;

NodeTransitPtr forgedImageScene(Int32 width, Int32 height, Int32 mipmaps)
{
    ImageRecPtr image   = Image::create();
    const UInt8 pixel[] = {255, 0, 0, 255};
    // Set with the true size first, so that the image holds four bytes; the edits below change
    // only the fields. Claiming 4096 x 4096, it promises 67,108,864 bytes at one level.
    image->set(Image::OSG_RGBA_PF, 1, 1, 1, 1, 1, 0.0, pixel);
    image->editSFWidth()->setValue(width);
    image->editSFHeight()->setValue(height);
    image->editSFMipMapCount()->setValue(mipmaps);

    GeometryRecPtr               geo      = OSGTest::makeQuadGeo(-1.f, -1.f, 1.f, 1.f);
    SimpleTexturedMaterialRecPtr material = SimpleTexturedMaterial::create();
    material->setImage(image);
    material->setLit(false);
    geo->setMaterial(material);
    return NodeTransitPtr(makeNode(geo).get());
}

// `count` must be at least 1, since the last link is taken without a check.
NodeTransitPtr visitChainScene(UInt32 count)
{
    NodeRecPtr              root = makeNamedGroup("chain");
    std::vector<NodeRecPtr> links;
    for(UInt32 i = 0; i < count; ++i)
        links.push_back(makeNode(VisitSubTreeRecPtr(VisitSubTree::create()), nullptr, root));
    // Runs once all links exist, as each one points forward. The last has no next: of 200 links, 0
    // to 198 visit and 199 gets the quad in place of its visit core.
    for(UInt32 i = 0; i + 1 < count; ++i)
        static_cast<VisitSubTree*>(links[i]->getCore())->setSubTreeRoot(links[i + 1]);
    links.back()->setCore(GeometryRecPtr(OSGTest::makeQuadGeo(-1.f, -1.f, 1.f, 1.f)));
    return NodeTransitPtr(root.get());
}

NodeTransitPtr doublingVisitScene(UInt32 levels)
{
    // Levels after the first hang under a switch that shows none of them: they are
    // drawn only through the visits.
    NodeRecPtr   root   = makeNamedGroup("doubling");
    SwitchRecPtr hidden = Switch::create();
    hidden->setChoice(Switch::NONE);
    NodeRecPtr              holder = makeNode(hidden, "hidden levels");
    std::vector<NodeRecPtr> level;
    for(UInt32 i = 0; i < levels; ++i)
        level.push_back(makeNamedGroup("level " + std::to_string(i), i == 0 ? root.get() : holder.get()));
    // The quad takes index `levels`, so level[i + 1] below exists for the last level too. With 0
    // levels it is only under the switch and is not drawn.
    level.push_back(NodeRecPtr(OSGTest::makeUnlitQuad(Color3f(0.f, 1.f, 0.f), -1.f, -1.f, 1.f, 1.f)));
    holder->addChild(level.back());
    root->addChild(holder);
    for(UInt32 i = 0; i < levels; ++i)
    {
        // Two visit nodes per level: 40 levels take 80 of them, yet offer 2^40 paths to the quad.
        for(int twice = 0; twice < 2; ++twice)
        {
            VisitSubTreeRecPtr visit = VisitSubTree::create();
            visit->setSubTreeRoot(level[i + 1]);
            makeNode(visit, nullptr, level[i]);
        }
    }
    return NodeTransitPtr(root.get());
}

NodeTransitPtr doublingMaterialScene(UInt32 levels)
{
    NodeRecPtr     node  = OSGTest::makeUnlitQuad(Color3f(0.f, 1.f, 0.f), -1.f, -1.f, 1.f, 1.f);
    auto*          geo   = static_cast<Geometry*>(node->getCore());
    MaterialRecPtr below = geo->getMaterial();
    // Wraps from the inside out, both passes sharing one material: 3 levels add 3 materials but
    // give 8 paths to the green one. With 0 levels the quad keeps its own.
    for(UInt32 i = 0; i < levels; ++i)
    {
        MultiPassMaterialRecPtr level = MultiPassMaterial::create();
        level->addMaterial(below);
        level->addMaterial(below);
        below = level;
    }
    geo->setMaterial(below);
    return NodeTransitPtr(node.get());
}

NodeTransitPtr quadScene(GLenum type, const Pnt3f& corner)
{
    NodeRecPtr node = OSGTest::makeUnlitQuad(Color3f(0.f, 0.f, 1.f), -1.f, -1.f, 1.f, 1.f);
    auto*      geo  = static_cast<Geometry*>(node->getCore());
    // The casts are unchecked: they rely on makeUnlitQuad() giving a geometry with Pnt3f
    // positions.
    static_cast<GeoPnt3fProperty*>(geo->getPositions())->setValue(corner, 0);
    GeoUInt8PropertyRecPtr types = GeoUInt8Property::create();
    // Kept in 8 bits, so `type` must be below 256; 256 would become 0.
    types->push_back(static_cast<UInt8>(type));
    geo->setTypes(types);
    return NodeTransitPtr(node.get());
}

NodeTransitPtr wrongUniformScene()
{
    SimpleSHLChunkRecPtr program = SimpleSHLChunk::create();
    program->setVertexProgram("#version 120\n"
                              "void main() { gl_Position = ftransform(); }\n");
    program->setFragmentProgram("#version 120\n"
                                "uniform vec4 color;\n"
                                "void main() { gl_FragColor = color; }\n");
    program->addUniformVariable("color", Real32(0.5f));
    setName(program, "wrong uniform");

    NodeRecPtr node = OSGTest::makeUnlitQuad(Color3f(1.f, 0.f, 0.f), -1.f, -1.f, 1.f, 1.f);
    auto*      geo  = static_cast<Geometry*>(node->getCore());
    // Added to the material the quad already has, which must be a SimpleMaterial for this
    // unchecked cast.
    static_cast<SimpleMaterial*>(geo->getMaterial())->addChunk(program);
    return NodeTransitPtr(node.get());
}

NodeTransitPtr hugeNameScene(std::size_t length)
{
    NodeRecPtr node = quadScene(200, Pnt3f(-1.f, -1.f, 0.f));
    setName(node, std::string(length, 'N'));
    // The node and its core carry separate names, so each is set.
    setName(static_cast<AttachmentContainer*>(node->getCore()), std::string(length, 'G'));
    return NodeTransitPtr(node.get());
}

std::vector<NodeRecPtr> makeHostileScenes()
{
    const Real32            nan = std::numeric_limits<Real32>::quiet_NaN();
    std::vector<NodeRecPtr> scenes;
    scenes.push_back(NodeRecPtr(forgedImageScene(4096, 4096)));
    scenes.push_back(NodeRecPtr(forgedImageScene(1, 1, 2000000000)));
    scenes.push_back(NodeRecPtr(visitChainScene(200)));
    scenes.push_back(NodeRecPtr(doublingVisitScene(40)));
    scenes.push_back(NodeRecPtr(doublingMaterialScene(40)));
    // A known type with a bad position, then an unknown type with a finite one, so each scene has
    // a single oddity.
    scenes.push_back(NodeRecPtr(quadScene(GL_QUADS, Pnt3f(nan, -1.f, 0.f))));
    scenes.push_back(NodeRecPtr(quadScene(200, Pnt3f(-1.f, -1.f, 0.f))));
    scenes.push_back(NodeRecPtr(wrongUniformScene()));
    scenes.push_back(NodeRecPtr(hugeNameScene(20000)));
    return scenes;
}

std::string longTypeNameText(std::size_t length)
{
    return std::string(AsciiSceneFormat::Header) + "\n\n" + std::string(length, 'G') + " @1\n{\n}\n";
}

} // namespace OSGFuzz
