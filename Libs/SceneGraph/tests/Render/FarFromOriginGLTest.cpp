// Scenes stored far from the origin, as survey data is (x = 500,000, y = 5,400,000 and
// beyond), drawn from close by: the picture is the one of the same scene at the origin, the
// camera's pose, the near plane a ten-thousandth of the far one, and turned views too; copies of
// one far part under transforms of their own, each where its transform puts it; and what programs
// read of the positions, far out and where single precision still holds them.
#include "GLTestScenes.h"
#include "GLTestSupport.h"

#include "OSGGeoProperties.h"
#include "OSGMatrixUtility.h"
#include "OSGSimpleSHLChunk.h"

#include <cmath>
#include <string>
#include <vector>

using namespace OSG;
using namespace OSGTest;

namespace
{

const Color3f red(1.f, 0.f, 0.f), green(0.f, 1.f, 0.f);

// One quad a cell of a 16 x 16 board of cells `cell` wide at `offset`, the cells of one
// colour only, with absolute positions as a reader stores them.
NodeTransitPtr boardCells(const Vec3d& offset, bool even, const Color3f& colour, Real64 cell = 1.0)
{
    GeoPnt3fPropertyRecPtr  positions = GeoPnt3fProperty::create();
    GeoUInt8PropertyRecPtr  types     = GeoUInt8Property::create();
    GeoUInt32PropertyRecPtr lengths   = GeoUInt32Property::create();
    for(int i = 0; i < 16; ++i)
        for(int j = 0; j < 16; ++j)
        {
            if(((i + j) % 2 == 0) != even)
                continue;
            for(auto [di, dj] : {std::pair(0, 0), std::pair(1, 0), std::pair(1, 1), std::pair(0, 1)})
                positions->push_back(
                    Pnt3f(Real32(offset[0] + (i + di) * cell), Real32(offset[1] + (j + dj) * cell), Real32(offset[2])));
        }
    types->push_back(UInt8(GL_QUADS));
    lengths->push_back(UInt32(positions->size()));
    GeometryRecPtr geo = Geometry::create();
    geo->setTypes(types);
    geo->setLengths(lengths);
    geo->setPositions(positions);
    SimpleMaterialRecPtr material = unlitMaterial(colour);
    geo->setMaterial(material);
    return makeNodeWith(geo.get());
}

// A 16 x 16 board of cells `cell` wide at `offset`, as a table of cases names it.
struct Board
{
    const char* what;
    Vec3d       offset;
    Real64      cell;
};

class FarFromOriginGLTest : public RenderFixture
{
  protected:
    struct Shot
    {
        std::vector<UInt8> pixels;
        int                red = 0, green = 0;
    };

    // The board at `offset`, seen from `eye` (relative to the offset) towards the board's
    // point (8, 8); every coordinate an integer, so that each offset stores them exactly.
    Shot shoot(const Vec3d& offset, const Vec3f& eye)
    {
        root->clearChildren();
        root->addChild(boardCells(offset, true, red));
        root->addChild(boardCells(offset, false, green));
        const Pnt3f from(Real32(offset[0] + eye[0]), Real32(offset[1] + eye[1]), Real32(offset[2] + eye[2]));
        const Pnt3f at(Real32(offset[0] + 8.0), Real32(offset[1] + 8.0), Real32(offset[2]));
        Matrix      pose;
        EXPECT_TRUE(MatrixLookAt(pose, from, at, Vec3f(0.f, 1.f, 0.f)));
        dynamic_cast<Transform*>(beacon->getCore())->setMatrix(pose);
        // Closer than the scene's radius, the near plane is the far one's share.
        camera->setFar(40.f);
        camera->setNear(40.f * 1e-4f);
        render();
        Shot shot;
        shot.pixels = readBGRA(Size, Size);
        for(int y = 0; y < Size; ++y)
            for(int x = 0; x < Size; ++x)
            {
                const RGB p = bgraPixel(shot.pixels.data(), Size, x, y);
                shot.red += near(p, {255, 0, 0}) ? 1 : 0;
                shot.green += near(p, {0, 255, 0}) ? 1 : 0;
            }
        return shot;
    }

    // The board at `offset`, of cells `cell` wide, seen from above (y up the image), each
    // cell drawn with a program that colours it by `rows`, a GLSL expression of its stored
    // height in cells above the board's base (uniforms `base` and `cell`): green from row 8
    // up, red below. Expects the upper half of the picture green and the lower red.
    void expectRowsColouredByHeight(const Vec3d& offset, Real64 cell, const std::string& rows)
    {
        SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
        shl->setVertexProgram("#version 120\n"
                              "uniform vec3 osg_DrawOrigin;\n"
                              "uniform float base;\n"
                              "uniform float cell;\n"
                              "varying float rows;\n"
                              "void main()\n"
                              "{\n"
                              "    rows = " +
                              rows +
                              ";\n"
                              "    gl_Position = ftransform();\n"
                              "}\n");
        shl->setFragmentProgram("#version 120\n"
                                "varying float rows;\n"
                                "void main() { gl_FragColor = rows > 8.0 ? vec4(0, 1, 0, 1) : vec4(1, 0, 0, 1); }\n");
        shl->addUniformVariable("base", Real32(offset[1]));
        shl->addUniformVariable("cell", Real32(cell));
        root->clearChildren();
        for(bool even : {true, false})
        {
            NodeRecPtr cells = boardCells(offset, even, red, cell);
            dynamic_cast<ChunkMaterial*>(dynamic_cast<Geometry*>(cells->getCore())->getMaterial())->addChunk(shl);
            root->addChild(cells);
        }
        const Pnt3f from(Real32(offset[0] + 8.0 * cell), Real32(offset[1] + 8.0 * cell),
                         Real32(offset[2] + 30.0 * cell));
        const Pnt3f at(Real32(offset[0] + 8.0 * cell), Real32(offset[1] + 8.0 * cell), Real32(offset[2]));
        Matrix      pose;
        ASSERT_TRUE(MatrixLookAt(pose, from, at, Vec3f(0.f, 1.f, 0.f)));
        dynamic_cast<Transform*>(beacon->getCore())->setMatrix(pose);
        camera->setFar(Real32(100.0 * cell));
        camera->setNear(Real32(0.1 * cell));
        render();
        const std::vector<UInt8> pixels = readBGRA(Size, Size);
        EXPECT_TRUE(near(bgraPixel(pixels.data(), Size, Size / 2, Size / 2 + Size / 8), {0, 255, 0}));
        EXPECT_TRUE(near(bgraPixel(pixels.data(), Size, Size / 2, Size / 2 - Size / 8), {255, 0, 0}));
    }

    // Where the pixels of `colour` in the columns [x0, x1) of `pixels` lie: their middle, in
    // pixels from the picture's bottom-left corner, and their number.
    struct Blot
    {
        double x = 0.0, y = 0.0;
        int    pixels = 0;
    };
    static Blot blotOf(const std::vector<UInt8>& pixels, int x0, int x1, const RGB& colour)
    {
        Blot blot;
        for(int y = 0; y < Size; ++y)
            for(int x = x0; x < x1; ++x)
                if(near(bgraPixel(pixels.data(), Size, x, y), colour))
                {
                    blot.x += x + 0.5;
                    blot.y += y + 0.5;
                    ++blot.pixels;
                }
        if(blot.pixels > 0)
        {
            blot.x /= blot.pixels;
            blot.y /= blot.pixels;
        }
        return blot;
    }

    static int differing(const Shot& a, const Shot& b)
    {
        int count = 0;
        for(int y = 0; y < Size; ++y)
            for(int x = 0; x < Size; ++x)
                count += near(bgraPixel(a.pixels.data(), Size, x, y), bgraPixel(b.pixels.data(), Size, x, y)) ? 0 : 1;
        return count;
    }
};

TEST_F(FarFromOriginGLTest, AFarBoardLooksAsAtTheOrigin)
{
    // Straight down from 3 above (a unit cell is some 13 pixels wide), and turned.
    const Vec3f down(8.f, 8.f, 3.f), turned(5.f, 4.f, 3.f);
    const Shot  downAtOrigin   = shoot(Vec3d(0.0, 0.0, 0.0), down);
    const Shot  turnedAtOrigin = shoot(Vec3d(0.0, 0.0, 0.0), turned);
    ASSERT_GT(downAtOrigin.red, Size * Size / 4);
    ASSERT_GT(downAtOrigin.green, Size * Size / 4);
    ASSERT_GT(turnedAtOrigin.red, Size * Size / 4);

    const Vec3d offsets[] = {Vec3d(1e4, 1e5, 0.0), Vec3d(1e5, 1e6, 0.0), Vec3d(5e5, 5.4e6, 320.0), Vec3d(1e6, 1e7, 0.0),
                             Vec3d(-1e7, 0.0, 1e7)};
    for(const Vec3d& offset : offsets)
    {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        // The pose and the board are the same to the last bit: so is the picture, but for
        // the pixels on the cells' edges.
        EXPECT_LE(differing(shoot(offset, down), downAtOrigin), 2 * Size);
        // A turned camera far out is as exact as its single-precision pose: the picture may
        // shift a little, but the board fills the view, and is neither culled nor clipped.
        const Shot far = shoot(offset, turned);
        EXPECT_NEAR(far.red, turnedAtOrigin.red, turnedAtOrigin.red / 5);
        EXPECT_NEAR(far.green, turnedAtOrigin.green, turnedAtOrigin.green / 5);
    }
}

// One part far out (at a northing of 10,000,001 m, where single precision steps by a metre),
// placed twice in one frame under transforms of its own that move it by fractions of that step,
// as a scene places copies of one part: each copy lands where its transform puts it. In single
// precision the camera's and the copy's matrices would put each copy half a metre off (five pixels
// here); a model-view kept from the draw before would put both in one place.
TEST_F(FarFromOriginGLTest, CopiesOfAFarPartLandWhereTheirTransformsPutThem)
{
    const Real32   x0 = 500000.f, y0 = 10000001.f;
    GeometryRecPtr part = makeQuadGeo(x0 - 1.f, y0 - 1.f, x0 + 1.f, y0 + 1.f);
    part->setMaterial(SimpleMaterialRecPtr(unlitMaterial(red)));
    // Left and up, right and down, by half a step of single precision where they land.
    const Vec3f moves[] = {Vec3f(-1.5f, 0.5f, 0.f), Vec3f(1.5f, -0.5f, 0.f)};
    root->clearChildren();
    for(const Vec3f& move : moves)
    {
        Matrix matrix;
        matrix.setTranslate(move);
        TransformRecPtr transform = Transform::create();
        transform->setMatrix(matrix);
        NodeRecPtr copy = makeNodeWith(transform.get());
        copy->addChild(makeNodeWith(part.get()));
        root->addChild(copy);
    }
    // Straight down onto the part's place, the view 6 m across.
    const double halfView = 3.0;
    Matrix       pose;
    pose.setTranslate(x0, y0, Real32(halfView / std::tan(0.3926991)));
    dynamic_cast<Transform*>(beacon->getCore())->setMatrix(pose);
    render();
    const std::vector<UInt8> pixels  = readBGRA(Size, Size);
    const double             perUnit = Size / 2 / halfView;
    for(const Vec3f& move : moves)
    {
        SCOPED_TRACE(testing::Message() << "the copy moved by " << move);
        const Blot copy =
            move[0] < 0.f ? blotOf(pixels, 0, Size / 2, {255, 0, 0}) : blotOf(pixels, Size / 2, Size, {255, 0, 0});
        EXPECT_NEAR(copy.pixels, 4.0 * perUnit * perUnit, 0.2 * 4.0 * perUnit * perUnit);
        EXPECT_NEAR(copy.x, Size / 2 + move[0] * perUnit, 1.0);
        EXPECT_NEAR(copy.y, Size / 2 + move[1] * perUnit, 1.0);
    }
}

// A program that reads the positions as the geometry stores them (colour mapping by position,
// local-space targets) finds them whole, far out too, where the geometry is drawn relative to
// its centre: it adds the drawing origin it is given to gl_Vertex.
TEST_F(FarFromOriginGLTest, ProgramsReadTheStoredPositionsThroughTheDrawingOrigin)
{
    for(const Vec3d& offset : {Vec3d(0.0, 0.0, 0.0), Vec3d(0.0, 1e5, 0.0), Vec3d(5e5, 5.4e6, 320.0)})
    {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        expectRowsColouredByHeight(offset, 1.0, "(gl_Vertex.y + osg_DrawOrigin.y * gl_Vertex.w - base) / cell");
    }
}

// Geometry spanning fewer than 2048 steps of single precision where it lies is drawn relative to
// an origin near its centre all the way up to that bound, not only where it spans a few hundred: a
// program finds that origin in osg_DrawOrigin (zero would mean the positions are drawn as stored),
// and the stored positions through it.
TEST_F(FarFromOriginGLTest, GeometrySpanningFewerThan2048StepsIsDrawnRelativeToItsCentre)
{
    const Board cases[] = {
        {"a 16 x 16 board of cells of 127/128 m at y = 100,000 (2032 steps)", Vec3d(0.0, 1e5, 0.0), 127.0 / 128.0},
        {"a 100 m board at y = 1,000,000 (1600 steps)", Vec3d(0.0, 1e6, 0.0), 100.0 / 16.0},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        expectRowsColouredByHeight(
            c.offset, c.cell,
            "osg_DrawOrigin == vec3(0.0) ? 0.0 : (gl_Vertex.y + osg_DrawOrigin.y * gl_Vertex.w - base) / cell");
    }
}

// Where single precision holds the positions for drawing from where they lie, they are drawn
// as stored: a scene's own program that knows nothing of the drawing origin reads them in
// gl_Vertex, as it did before far-out geometry was drawn relative to its centre.
TEST_F(FarFromOriginGLTest, ProgramsSeeTheStoredPositionsWhereSinglePrecisionHoldsThem)
{
    const Board cases[] = {
        {"a 16 x 16 board of unit cells at y = 100,000", Vec3d(0.0, 1e5, 0.0), 1.0},
        {"a 10 cm part 13 m from the origin", Vec3d(13.0, 0.0, 0.0), 0.1 / 16.0},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        expectRowsColouredByHeight(c.offset, c.cell, "(gl_Vertex.y - base) / cell");
    }
}

} // namespace
