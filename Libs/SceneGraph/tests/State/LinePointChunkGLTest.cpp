// Line and point chunks in the picture: white lines and points on the blue clear of a
// 64 x 64 window (identity matrices), their width, stipple, size and smoothing, and the
// GL state they leave behind.
#include "GLTestScenes.h"
#include "GLTestSupport.h"

#include "OSGBlendChunk.h"
#include "OSGChangeList.h"
#include "OSGLineChunk.h"
#include "OSGMaterialChunk.h"
#include "OSGPointChunk.h"
#include "OSGState.h"

#include <vector>

using namespace OSG;
using namespace OSGTest;

namespace
{

// The centre of pixel `p` of the 64-pixel window in normalised coordinates.
float centreOf(int p)
{
    return (p + 0.5f) / 32.f - 1.f;
}

class LinePointChunkGLTest : public DrawEnvTest
{
  protected:
    // `chunk` with an unlit white material, blended by coverage when `blended`.
    static StateTransitPtr whiteWith(StateChunk* chunk, bool blended = false)
    {
        MaterialChunkRecPtr mat = MaterialChunk::create();
        mat->setLit(false);
        mat->setDiffuse(Color4f(1.f, 1.f, 1.f, 1.f));
        StateTransitPtr state = State::create();
        state->addChunk(mat);
        state->addChunk(chunk);
        if(blended)
        {
            BlendChunkRecPtr blend = BlendChunk::create();
            blend->setSrcFactor(GL_SRC_ALPHA);
            blend->setDestFactor(GL_ONE_MINUS_SRC_ALPHA);
            state->addChunk(blend);
        }
        return state;
    }

    // A horizontal line through the centres of row 32, across the window.
    static GeometryTransitPtr rowLine()
    {
        return makePrimitiveGeo(GL_LINES, {{-1.f, centreOf(32), 0.f}, {1.f, centreOf(32), 0.f}});
    }

    // A point on the centre of pixel (32, 32).
    static GeometryTransitPtr centrePoint() { return makePrimitiveGeo(GL_POINTS, {{centreOf(32), centreOf(32), 0.f}}); }

    static bool white(const RGBA& px) { return near(px, 255, 255, 255); }
    static bool blue(const RGBA& px) { return near(px, 0, 0, 255); }

    // Pixels of column x (or row y) that show white.
    static int whiteInColumn(int x)
    {
        int n = 0;
        for(int y = 0; y < Size; ++y)
            n += white(readPixel(x, y));
        return n;
    }
    static int whiteInRow(int y)
    {
        int n = 0;
        for(int x = 0; x < Size; ++x)
            n += white(readPixel(x, y));
        return n;
    }
    // Pixels of column x that are neither white nor the blue clear: partly covered ones.
    static int blendedInColumn(int x)
    {
        int n = 0;
        for(int y = 0; y < Size; ++y)
        {
            const RGBA px = readPixel(x, y);
            n += !white(px) && !blue(px);
        }
        return n;
    }
    // The lengths of the runs of white and of not-white pixels along row y.
    static std::vector<int> runsInRow(int y)
    {
        std::vector<int> runs;
        bool             last = !white(readPixel(0, y));
        for(int x = 0; x < Size; ++x)
        {
            const bool lit = white(readPixel(x, y));
            if(runs.empty() || lit != last)
                runs.push_back(0);
            ++runs.back();
            last = lit;
        }
        return runs;
    }

    static void expectDefaultLineAndPointState()
    {
        GLfloat width = 0.f, size = 0.f;
        glGetFloatv(GL_LINE_WIDTH, &width);
        glGetFloatv(GL_POINT_SIZE, &size);
        EXPECT_EQ(width, 1.f);
        EXPECT_EQ(size, 1.f);
        EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
        EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
        EXPECT_FALSE(glIsEnabled(GL_POINT_SMOOTH));
    }

    // Clears to blue, draws `geo` in white with `chunk` (blended by coverage when asked)
    // and expects the chunk to leave the default line and point state behind.
    void drawWith(StateChunk* chunk, Geometry* geo, bool blended = false)
    {
        clear(0.f, 0.f, 1.f);
        StateRecPtr state = whiteWith(chunk, blended);
        draw(state, geo);
        expectDefaultLineAndPointState();
    }
};

TEST_F(LinePointChunkGLTest, ALineIsAsManyPixelsWideAsItsWidth)
{
    GeometryRecPtr line = rowLine();
    for(Real32 width : {1.f, 3.f, 6.f})
    {
        LineChunkRecPtr chunk = LineChunk::create();
        chunk->setWidth(width);
        drawWith(chunk, line);
        EXPECT_EQ(whiteInColumn(20), int(width)) << "width " << width;
    }
}

TEST_F(LinePointChunkGLTest, AStippledLineDrawsItsPatternStretchedByTheRepeat)
{
    GeometryRecPtr line = rowLine();
    struct Case
    {
        UInt16 pattern;
        Int32  repeat;
        int    on, off; // pixels of each run along the line
    } cases[] = {{0x00FF, 1, 8, 8}, {0x00FF, 2, 16, 16}, {0x0F0F, 1, 4, 4}, {0x0003, 2, 4, 28}};
    for(const Case& c : cases)
    {
        LineChunkRecPtr chunk = LineChunk::create();
        chunk->setStipplePattern(c.pattern);
        chunk->setStippleRepeat(c.repeat);
        drawWith(chunk, line);
        // The first and last runs may be cut by the window; those between are whole and
        // alternate lit and dark.
        const std::vector<int> runs     = runsInRow(32);
        const bool             firstLit = white(readPixel(0, 32));
        ASSERT_GE(runs.size(), 3u) << "pattern " << std::hex << c.pattern << " repeat " << c.repeat;
        for(std::size_t i = 1; i + 1 < runs.size(); ++i)
        {
            const bool lit = (i % 2 == 0) == firstLit;
            EXPECT_EQ(runs[i], lit ? c.on : c.off)
                << "run " << i << " of pattern " << std::hex << c.pattern << " repeat " << std::dec << c.repeat;
        }
    }

    // The solid pattern leaves stippling off.
    LineChunkRecPtr solid = LineChunk::create();
    drawWith(solid, line);
    EXPECT_EQ(whiteInRow(32), Size);
}

TEST_F(LinePointChunkGLTest, ASmoothLineHasPartlyCoveredEdgesASharpOneNone)
{
    GeometryRecPtr line = makePrimitiveGeo(GL_LINES, {{-1.f, -0.3f, 0.f}, {1.f, 0.4f, 0.f}});
    for(bool smooth : {false, true})
    {
        LineChunkRecPtr chunk = LineChunk::create();
        chunk->setWidth(3.f);
        chunk->setSmooth(smooth);
        StateRecPtr state = whiteWith(chunk, true);
        commitChanges();
        env.activateState(state);
        EXPECT_EQ(bool(glIsEnabled(GL_LINE_SMOOTH)), smooth);
        env.deactivateState();
        drawWith(chunk, line, true);
        if(smooth)
            EXPECT_GT(blendedInColumn(32), 0) << "smooth edges blend with the clear";
        else
            EXPECT_EQ(blendedInColumn(32), 0) << "sharp edges are all or nothing";
    }
}

TEST_F(LinePointChunkGLTest, APointIsASquareOfItsSizeAndASmoothOneIsRound)
{
    GeometryRecPtr point = centrePoint();
    for(Real32 size : {1.f, 4.f, 7.f})
    {
        PointChunkRecPtr chunk = PointChunk::create();
        chunk->setSize(size);
        drawWith(chunk, point);
        EXPECT_EQ(whiteInRow(32), int(size)) << "size " << size;
        EXPECT_EQ(whiteInColumn(32), int(size)) << "size " << size;
    }

    // Nine pixels wide: a square fills its corners, a smooth (round) point leaves them.
    for(bool smooth : {false, true})
    {
        PointChunkRecPtr chunk = PointChunk::create();
        chunk->setSize(9.f);
        chunk->setSmooth(smooth);
        drawWith(chunk, point, true);
        EXPECT_TRUE(white(readPixel(32, 32))) << "centre, smooth " << smooth;
        EXPECT_TRUE(white(readPixel(35, 32))) << "near the edge's middle, smooth " << smooth;
        EXPECT_EQ(white(readPixel(36, 36)), !smooth) << "corner, smooth " << smooth;
    }
}

} // namespace
