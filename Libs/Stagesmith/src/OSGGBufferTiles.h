// Showing a G-buffer in the viewport: every target's texture in a tile of a grid of at
// most four columns, each tile framed in a hue of its own, cells without a target black.
// Shared by the stages that can present their targets themselves (G-buffer, colour lens).
#pragma once

#include "OSGAction.h"
#include "OSGChunkMaterial.h"
#include "OSGColor.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGStagesmithDef.h"
#include "OSGTextureObjChunk.h"

#include <functional>
#include <vector>

namespace OSG
{

class Background;
class DrawEnv;
class RenderAction;

// Columns and rows of the grid and the pixel size of one tile (the size the targets get).
struct GBufferGrid
{
    Int32 columns    = 0;
    Int32 rows       = 0;
    Int32 tileWidth  = 0;
    Int32 tileHeight = 0;
};

// The grid for `targets` targets in a viewport of width x height pixels: min(targets, 4)
// columns and (targets + 3) / 4 rows. The tile is the whole viewport unless `tiled`; then
// it is one cell, width / columns and height / rows rounded to the nearest pixel, and at
// least one pixel each way. Without targets the tile is taken over one column and one row
// (there is nothing to show).
OSG_STAGESMITH_DLLMAPPING GBufferGrid computeGBufferGrid(UInt32 targets, Int32 width, Int32 height, bool tiled);

// The frame colour of tile `k` of `targets` targets: the fully saturated hue
// (k + 0.5) / targets of the colour circle. Cells far past the last target (hue sector 7
// and up) keep `previous`, the colour of the frame drawn before.
OSG_STAGESMITH_DLLMAPPING Color3f gBufferTileFrameColour(Int32 k, Int32 targets, const Color3f& previous);

// The shader that copies a rectangle texture into a tile: it samples "uTex" (texture
// unit 0) at the first texture coordinate, given in pixels.
OSG_STAGESMITH_DLLMAPPING extern const Char8* const GBufferTileVertexProgram;
OSG_STAGESMITH_DLLMAPPING extern const Char8* const GBufferTileFragmentProgram;
OSG_STAGESMITH_DLLMAPPING SimpleSHLChunkTransitPtr  createGBufferTileShader();

// The material that shows `texture` in a tile: unlit, no depth test, the texture on unit
// 0 replacing the colour, drawn through `shader`.
OSG_STAGESMITH_DLLMAPPING ChunkMaterialTransitPtr createGBufferTileMaterial(TextureObjChunk* texture,
                                                                            SimpleSHLChunk*  shader);

typedef std::function<Action::ResultE(DrawEnv*)> GBufferTileDrawFunctor;

// Pushes the presentation partition onto `action`: the window and the pixel rectangle of
// the partition active now, an identity projection, `background` (one that clears depth
// only keeps what is already in the viewport around the tiles) and `draw` as its one
// callback.
OSG_STAGESMITH_DLLMAPPING void scheduleGBufferPresentation(RenderAction* action, Background* background,
                                                           const GBufferTileDrawFunctor& draw);

// Draws the tiles of `grid` over the width x height pixels of the viewport, starting at
// the lower-left corner of the partition being drawn: cell k (counted from the bottom
// left, rightwards, then upwards) shows materials[k] (a null entry or a cell past the
// list is black), with texture coordinates from (0, 0) to the tile's size in pixels when
// `pixelTexCoords`, else to (1, 1); then its frame. The model-view matrix is restored.
OSG_STAGESMITH_DLLMAPPING void drawGBufferTiles(DrawEnv* env, const std::vector<ChunkMaterial*>& materials,
                                                const GBufferGrid& grid, Int32 width, Int32 height,
                                                bool pixelTexCoords);

} // namespace OSG
