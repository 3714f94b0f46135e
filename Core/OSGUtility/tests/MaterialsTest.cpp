// The see-through material and diffuse materials on material groups.

#include "OSGUMaterials.h"

#include "GeometryTestUtil.h"
#include "LogCapture.h"

#include "OSGDepthChunk.h"
#include "OSGGroup.h"
#include "OSGMaterialGroup.h"
#include "OSGPolygonChunk.h"
#include "OSGSimpleMaterial.h"

#include <gtest/gtest.h>

using namespace OSGUTest;

namespace {

// Looks inside finished materials to check the two-pass see-through material and the setting of a
// diffuse colour on a node. One helper fetches a state chunk by its class, the other reads a
// diffuse colour, and both give a recognisable result when there is nothing to find. The
// see-through material is tested directly first, then again as what setDiffuseMaterial puts on a
// material group.
template <class Chunk>
Chunk* chunkOf(OSG::Material* material)
{
    OSG::ChunkMaterial* chunks = dynamic_cast<OSG::ChunkMaterial*>(material);
    return chunks ? dynamic_cast<Chunk*>(chunks->find(Chunk::getClassType())) : nullptr;
}

OSG::Color3f diffuseOf(OSG::Material* material)
{
    OSG::SimpleMaterial* simple = dynamic_cast<OSG::SimpleMaterial*>(material);
    // The negative colour equals no real one, so a null or different material fails the comparison
    // rather than the cast.
    return simple ? simple->getDiffuse() : OSG::Color3f(-1, -1, -1);
}

} // namespace

TEST(XRayMaterial, TwoIndependentPassesStippledThenDepthTested)
{
    OSG::SimpleMaterialRecPtr given = OSG::SimpleMaterial::create();
    given->setDiffuse(OSG::Color3f(1, 0, 0));
    OSG::MultiPassMaterialRecPtr xray = OSGU::makeXRayMaterial(given);
    ASSERT_TRUE(xray);
    ASSERT_EQ(xray->getMFMaterials()->size(), 2u);
    OSG::Material* stippled = xray->getMaterials(0);
    OSG::Material* depthTested = xray->getMaterials(1);
    // Both passes must be copies, separate from the given material and from each other; a shared
    // one would carry the depth and stipple state of one pass into the other.
    EXPECT_NE(stippled, given.get());
    EXPECT_NE(depthTested, given.get());
    EXPECT_NE(stippled, depthTested);

    ASSERT_NE(chunkOf<OSG::DepthChunk>(stippled), nullptr);
    // With GL_ALWAYS this pass is drawn even where something nearer covers the object.
    EXPECT_EQ(chunkOf<OSG::DepthChunk>(stippled)->getFunc(), static_cast<GLenum>(GL_ALWAYS));
    OSG::PolygonChunk* stipple = chunkOf<OSG::PolygonChunk>(stippled);
    ASSERT_NE(stipple, nullptr);
    // OpenGL's stipple pattern has 32 rows of 32 bits, one word to a row.
    ASSERT_EQ(stipple->getMFStipple()->size(), 32u);
    // 0xA is 1010 and 0x5 is 0101 in binary, so each row is the one before moved by one pixel.
    // Together they form a checkerboard that lets half of the pixels through.
    for (OSG::UInt32 row = 0; row < 32; ++row)
        EXPECT_EQ(static_cast<OSG::UInt32>(stipple->getStipple(row)), row % 2 == 0 ? 0xAAAAAAAAu : 0x55555555u)
            << "row " << row;

    OSG::DepthChunk* depth = chunkOf<OSG::DepthChunk>(depthTested);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->getFunc(), static_cast<GLenum>(GL_LEQUAL));
    EXPECT_FALSE(depth->getReadOnly());
    // Without a polygon chunk the second pass is solid where the object is visible.
    EXPECT_EQ(chunkOf<OSG::PolygonChunk>(depthTested), nullptr);

    // The given material stays as it was, and later changes to it reach neither pass.
    EXPECT_EQ(chunkOf<OSG::DepthChunk>(given), nullptr);
    given->setDiffuse(OSG::Color3f(0, 0, 1));
    expectNear(diffuseOf(stippled), OSG::Color3f(1, 0, 0));
    expectNear(diffuseOf(depthTested), OSG::Color3f(1, 0, 0));
}

TEST(XRayMaterial, NoMaterialGivesNoneAndALogLine)
{
    VyrTest::LogCapture log;
    EXPECT_FALSE(OSGU::makeXRayMaterial(nullptr));
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // line begins with ERROR.
    EXPECT_EQ(log.find("OSGU::makeXRayMaterial").rfind("ERROR", 0), 0u);
}

TEST(DiffuseMaterial, GoesToTheNodesOrItsFirstChildsMaterialGroup)
{
    struct Case
    {
        const char* what;
        bool ownGroup, childGroup, xray;
    };
    const Case cases[] = {
        {"own material group", true, false, false},
        {"first child's material group", false, true, false},
        {"see-through", true, false, true},
        {"no material group", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OSG::MaterialGroupRecPtr own = OSG::MaterialGroup::create();
        OSG::NodeRecPtr node = c.ownGroup ? nodeWith(own) : nodeWith(OSG::GroupRecPtr(OSG::Group::create()));
        OSG::MaterialGroupRecPtr child = OSG::MaterialGroup::create();
        // The unused group of a row stays outside the graph, so a material showing up on it would
        // be an error.
        nodeWith(c.childGroup ? OSG::NodeCoreRecPtr(child) : OSG::NodeCoreRecPtr(OSG::Group::create()), node);

        OSGU::setDiffuseMaterial(node, OSG::Color3f(0, 1, 0), c.xray);
        OSG::Material* material = c.ownGroup ? own->getMaterial() : child->getMaterial();
        // With no material group on the node or its first child, the call must leave both detached
        // groups without a material.
        if (!c.ownGroup && !c.childGroup) {
            EXPECT_EQ(own->getMaterial(), nullptr);
            EXPECT_EQ(child->getMaterial(), nullptr);
            continue;
        }
        ASSERT_NE(material, nullptr);
        if (c.xray) {
            OSG::MultiPassMaterial* passes = dynamic_cast<OSG::MultiPassMaterial*>(material);
            ASSERT_NE(passes, nullptr);
            ASSERT_EQ(passes->getMFMaterials()->size(), 2u);
            // The colour is read from the depth-tested pass, which comes second.
            material = passes->getMaterials(1);
        }
        expectNear(diffuseOf(material), OSG::Color3f(0, 1, 0));
    }
    OSGU::setDiffuseMaterial(nullptr, OSG::Color3f(0, 1, 0), false); // nothing to do, no harm
}
