// The drawing's copies of a part of a scene that its holder keeps out of every drawn scene: they go
// at the next frame, come back when the part is drawn again, and stay while a geometry of the part
// also serves a node that is drawn.
#include "GLTestSupport.h"

#include "OSGDrawnCopies.h"

using namespace OSG;
using namespace OSGTest;

namespace
{

class DrawnCopiesGLTest : public RenderFixture
{};

// Of the quad: four positions, normals and texture coordinates and four indices.
constexpr SizeT QuadBufferBytes = 4 * (12 + 12 + 8) + 4 * 4;

TEST_F(DrawnCopiesGLTest, APartOutOfTheSceneLetsItsBuffersGoUntilItIsDrawnAgain)
{
    NodeRecPtr part = Node::create();
    part->setCore(Group::create());
    part->addChild(redQuad());
    const std::vector<const FieldContainer*> roots{part};
    EXPECT_EQ(getDrawnCopyBytes(roots), 0u);
    root->addChild(part);
    render();
    EXPECT_EQ(getDrawnCopyBytes(roots), QuadBufferBytes);

    // Taken out of the scene and held: the buffers go at the next frame, not before.
    root->subChild(part);
    releaseDrawnCopies(roots);
    EXPECT_EQ(getDrawnCopyBytes(roots), QuadBufferBytes);
    render();
    EXPECT_EQ(getDrawnCopyBytes(roots), 0u);
    EXPECT_TRUE(pixelIs(Size / 2, Size / 2, 51, 51, 51));

    // Back in the scene, it is drawn as before.
    root->addChild(part);
    render();
    EXPECT_TRUE(pixelIs(Size / 2, Size / 2, 255, 0, 0));
    EXPECT_EQ(getDrawnCopyBytes(roots), QuadBufferBytes);
}

TEST_F(DrawnCopiesGLTest, AGeometryThatAlsoServesANodeOutsideThePartKeepsItsBuffers)
{
    NodeRecPtr held  = redQuad();
    NodeRecPtr drawn = Node::create();
    drawn->setCore(held->getCore());
    root->addChild(drawn);
    render();
    // The start of a frame is where released buffers go (a drawing would make them anew).
    releaseDrawnCopies({held});
    window->frameInit();
    EXPECT_EQ(getDrawnCopyBytes({drawn}), QuadBufferBytes);

    // Once that node is gone too, the part holds the geometry alone.
    root->subChild(drawn);
    drawn = nullptr;
    releaseDrawnCopies({held});
    window->frameInit();
    EXPECT_EQ(getDrawnCopyBytes({held}), 0u);
}

} // namespace
