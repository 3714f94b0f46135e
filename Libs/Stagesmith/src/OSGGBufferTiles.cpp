/*
 * Lays out render targets as a grid, builds the shader and materials that show them, and draws the
 * tiles in a partition callback. The caller sizes its targets with the grid, wraps each texture in
 * a material, then hands a functor to the scheduling function; tile drawing belongs inside that
 * functor, because it relies on the partition's identity projection to use clip-space corners. The
 * frame colour passes from cell to cell, so the drawing order affects the result.
 */
#include "OSGGBufferTiles.h"

#include "OSGBackground.h"
#include "OSGDepthChunk.h"
#include "OSGDrawEnv.h"
#include "OSGGL.h"
#include "OSGMaterialChunk.h"
#include "OSGRenderAction.h"
#include "OSGShippedShaders.h"
#include "OSGTextureEnvChunk.h"

#include <algorithm>

namespace OSG
{

const Char8* const GBufferTileVertexProgram = "#version 120\n"
                                              "varying vec2 vTexCoords;\n"
                                              "void main()\n"
                                              "{\n"
                                              "\tvTexCoords = gl_MultiTexCoord0.st;\n"
                                              "\tgl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                              "}\n";

// Rectangle textures are addressed in pixels, so tiles drawn with this program need pixelTexCoords
// set in drawGBufferTiles; coordinates up to 1 would cover a single texel.
const Char8* const GBufferTileFragmentProgram = "#version 120\n"
                                                "#extension GL_ARB_texture_rectangle : require\n"
                                                "varying vec2 vTexCoords;\n"
                                                "uniform sampler2DRect uTex;\n"
                                                "void main()\n"
                                                "{\n"
                                                "\tgl_FragColor = texture2DRect(uTex, vTexCoords);\n"
                                                "}\n";

namespace
{
// The library's own texts: known to the scene graph as shipped, for a file's copy of them too.
[[maybe_unused]] const bool tileTextsShipped = [] {
    // The flag exists only so that its initialiser registers both texts during static
    // initialisation. The pointers are constant-initialised and therefore already valid here.
    ShippedShaders::addCompiledText(GBufferTileVertexProgram);
    ShippedShaders::addCompiledText(GBufferTileFragmentProgram);
    return true;
}();
} // namespace

GBufferGrid computeGBufferGrid(UInt32 targets, Int32 width, Int32 height, bool tiled)
{
    GBufferGrid grid;
    grid.columns    = static_cast<Int32>(std::min(targets, 4u));
    // Integer division rounds up: 5 targets give 2 rows, 4 give 1 and 0 give 0.
    grid.rows       = static_cast<Int32>((targets + 3) / 4);
    grid.tileWidth  = width;
    grid.tileHeight = height;
    if(tiled)
    {
        // Zero targets leave both counts at 0, so the divisors are raised to 1. With 5 targets in
        // 800 x 600 the tile is 200 x 300.
        const Int32 columns = std::max(grid.columns, 1);
        const Int32 rows    = std::max(grid.rows, 1);
        grid.tileWidth      = static_cast<Int32>(static_cast<Real32>(width) / columns + 0.5f);
        grid.tileHeight     = static_cast<Int32>(static_cast<Real32>(height) / rows + 0.5f);
    }
    // A target of no pixels could not be rendered into.
    grid.tileWidth  = std::max(grid.tileWidth, 1);
    grid.tileHeight = std::max(grid.tileHeight, 1);
    return grid;
}

Color3f gBufferTileFrameColour(Int32 k, Int32 targets, const Color3f& previous)
{
    if(targets < 1)
        return previous;
    // The hue is scaled to six sectors and the fraction f blends within one. For k = 1 of 4
    // targets h is 2.25, so sector 2 with f = 0.25 gives (0, 1, 0.25).
    const Real32 h      = (static_cast<Real32>(k) + 0.5f) / static_cast<Real32>(targets) * 360.f / 60.f;
    const Int32  sector = static_cast<Int32>(h);
    const Real32 f      = h - static_cast<Real32>(sector);
    switch(sector)
    {
    case 0:
    // Sector 6 is reached only past the last target and wraps round to red: k = 5 of 5 gives h =
    // 6.6.
    case 6:
        return Color3f(1.f, f, 0.f);
    case 1:
        return Color3f(1.f - f, 1.f, 0.f);
    case 2:
        return Color3f(0.f, 1.f, f);
    case 3:
        return Color3f(0.f, 1.f - f, 1.f);
    case 4:
        return Color3f(f, 0.f, 1.f);
    case 5:
        return Color3f(1.f, 0.f, 1.f - f);
    default:
        return previous;
    }
}

SimpleSHLChunkTransitPtr createGBufferTileShader()
{
    SimpleSHLChunkTransitPtr shader = SimpleSHLChunk::create();
    shader->setVertexProgram(GBufferTileVertexProgram);
    shader->setFragmentProgram(GBufferTileFragmentProgram);
    // A GLSL sampler takes its texture unit as an integer, hence the explicit Int32.
    shader->addUniformVariable("uTex", ShaderVariable(Int32(0)));
    return shader;
}

// The shader is passed in rather than created here, so several tile materials can share one chunk.
// The texture goes into slot 0, the unit that uTex reads.
ChunkMaterialTransitPtr createGBufferTileMaterial(TextureObjChunk* texture, SimpleSHLChunk* shader)
{
    MaterialChunkRecPtr unlit = MaterialChunk::create();
    unlit->setLit(false);
    DepthChunkRecPtr noDepth = DepthChunk::create();
    noDepth->setEnable(false);
    TextureEnvChunkRecPtr replace = TextureEnvChunk::create();
    replace->setEnvMode(GL_REPLACE);

    ChunkMaterialTransitPtr material = ChunkMaterial::create();
    material->addChunk(unlit, 0);
    material->addChunk(noDepth, 0);
    material->addChunk(texture, 0);
    material->addChunk(replace, 0);
    material->addChunk(shader, 0);
    return material;
}

void scheduleGBufferPresentation(RenderAction* action, Background* background, const GBufferTileDrawFunctor& draw)
{
    if(action == nullptr)
        return;
    action->pushPartition(RenderPartition::CopyWindow | RenderPartition::CopyViewportSize,
                          RenderPartition::SimpleCallback);
    RenderPartition* partition = action->getActivePartition();
    partition->pushState();
    partition->setupProjection(Matrix(), Matrix());
    partition->setBackground(background);
    // The functor is captured by value because the callback outlives the reference passed in. Its
    // result is dropped.
    partition->dropFunctor([draw](DrawEnv* env) { draw(env); });
    partition->popState();
    action->popPartition();
}

namespace
{
// Draws in the current colour and state; (s, t) is the texture coordinate of the upper right
// corner.
void unitQuad(Real32 s, Real32 t, bool textured)
{
    glBegin(GL_QUADS);
    if(textured)
        glTexCoord2f(0.f, 0.f);
    glVertex2f(-1.f, -1.f);
    if(textured)
        glTexCoord2f(s, 0.f);
    glVertex2f(1.f, -1.f);
    if(textured)
        glTexCoord2f(s, t);
    glVertex2f(1.f, 1.f);
    if(textured)
        glTexCoord2f(0.f, t);
    glVertex2f(-1.f, 1.f);
    glEnd();
}
} // namespace

void drawGBufferTiles(DrawEnv* env, const std::vector<ChunkMaterial*>& materials, const GBufferGrid& grid, Int32 width,
                      Int32 height, bool pixelTexCoords)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if(env == nullptr || grid.columns < 1 || grid.rows < 1 || width < 1 || height < 1)
    {
        glPopMatrix();
        return;
    }
    // The viewport may lie anywhere in the window: the tiles start at its corner.
    const Int32  left    = env->getPixelLeft();
    const Int32  bottom  = env->getPixelBottom();
    const Real32 tw      = static_cast<Real32>(width) / static_cast<Real32>(grid.columns);
    const Real32 th      = static_cast<Real32>(height) / static_cast<Real32>(grid.rows);
    // In pixel mode the coordinates end at one cell's size, for example 200 for 800 pixels in 4
    // columns. A rectangle texture shows whole only if it was made at that size; grid.tileWidth is
    // not read here.
    const Real32 s       = pixelTexCoords ? tw : 1.f;
    const Real32 t       = pixelTexCoords ? th : 1.f;
    const Int32  targets = static_cast<Int32>(materials.size());
    // One unit of 1 / width is a fraction of a pixel in a tile, 0.125 for 4 columns, and keeps the
    // frame lines just inside the viewport edge.
    const Real32 insetX  = 1.f / static_cast<Real32>(width);
    const Real32 insetY  = 1.f / static_cast<Real32>(height);

    // Column by column, bottom row first: a cell past the hue circle takes the frame
    // colour of the cell drawn just before it.
    Color3f frame(0.f, 0.f, 0.f);
    for(Int32 c = 0; c < grid.columns; ++c)
    {
        for(Int32 r = 0; r < grid.rows; ++r)
        {
            const Int32 k  = grid.columns * r + c;
            // Neighbouring cells compute their common edge with the same expression, so rounding
            // leaves neither gap nor overlap: 10 pixels in 4 columns give edges 0, 3, 5, 8, 10.
            const Int32 x0 = static_cast<Int32>(static_cast<Real32>(c) * tw + 0.5f);
            const Int32 x1 = static_cast<Int32>(static_cast<Real32>(c + 1) * tw + 0.5f);
            const Int32 y0 = static_cast<Int32>(static_cast<Real32>(r) * th + 0.5f);
            const Int32 y1 = static_cast<Int32>(static_cast<Real32>(r + 1) * th + 0.5f);
            glViewport(left + x0, bottom + y0, x1 - x0, y1 - y0);

            ChunkMaterial* material = k < targets ? materials[k] : nullptr;
            State*         state    = material != nullptr ? material->getState(0) : nullptr;
            if(state != nullptr)
            {
                env->activateState(state);
                glColor3f(1.f, 1.f, 1.f);
                unitQuad(s, t, true);
            }
            else
            {
                glColor3f(0.f, 0.f, 0.f);
                unitQuad(s, t, false);
            }
            // The tile's shader and texture must be off before the frame, or the lines would be
            // textured instead of taking the frame colour.
            env->deactivateState();

            // With 5 targets, cell 6 lies in hue sector 7 and keeps the colour of cell 2, drawn
            // just below it.
            frame = gBufferTileFrameColour(k, targets, frame);
            glColor3f(frame[0], frame[1], frame[2]);
            glBegin(GL_LINE_LOOP);
            glVertex2f(-1.f + insetX, 1.f - insetY);
            glVertex2f(1.f - insetX, 1.f - insetY);
            glVertex2f(1.f - insetX, -1.f + insetY);
            glVertex2f(-1.f + insetX, -1.f + insetY);
            glEnd();
        }
    }
    glPopMatrix();
}

} // namespace OSG
