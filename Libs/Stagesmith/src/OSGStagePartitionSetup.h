// Steps that the stages of this library share when they set up a partition they pushed:
// which frame-buffer object to render into, the camera of the viewport being rendered,
// and the foreground list.
#pragma once

#include "OSGForegroundFields.h"
#include "OSGSolidBackground.h"
#include "OSGStage.h"
#include "OSGStagesmithDef.h"

namespace OSG
{

class Background;
class Camera;
class FrameBufferObject;
class Foreground;
class RenderPartition;
class Viewarea;
class Window;

// The stage's render target; without one and with inheritedTarget set, the target of
// `parent` (the partition active before the stage pushed its own; may be null).
OSG_STAGESMITH_DLLMAPPING FrameBufferObject* stageRenderTarget(const Stage* stage, const RenderPartition* parent);

// The partition's pixel rectangle: all of `target` when there is one (whatever part of
// the window the viewport area covers), else the viewport area's part of the window.
// False, leaving the rectangle as it is, without a viewport area.
OSG_STAGESMITH_DLLMAPPING bool setPartitionViewport(RenderPartition* partition, const Viewarea* viewarea,
                                                    const Window* window, const FrameBufferObject* target);

// Which part of the camera set-up setupPartitionCamera also copies into the partition.
enum PartitionCameraTile
{
    KeepTile, // the partition's draw env keeps its tile full size and region
    CopyTile  // they are taken from the camera (tiled screenshots through a tile decorator)
};

// Projection, projection translation and viewing of `camera` for the partition's pixel
// size, its near and far distances, and the frustum. Nothing without a camera.
OSG_STAGESMITH_DLLMAPPING void setupPartitionCamera(RenderPartition* partition, Camera* camera,
                                                    PartitionCameraTile tile);

// The partition's foregrounds become `foregrounds`, in order.
OSG_STAGESMITH_DLLMAPPING void setPartitionForegrounds(RenderPartition*            partition,
                                                       const MFUnrecForegroundPtr& foregrounds);

// A background that clears colour to black with `alpha` (transparent by default) and depth
// to 1: a buffer a stage composes its picture from starts empty, whatever the viewport's
// background.
OSG_STAGESMITH_DLLMAPPING SolidBackgroundTransitPtr makeBlackClear(Real32 alpha = 0.f);

// Whether drawing with `background` keeps what the target holds: none, or a passive background
// (as a view's later pipelines have, drawing over what the earlier ones drew). A stage that
// composes a picture of its own buffers then clears them itself and lays its picture over the
// target; with any other background its picture, background included, replaces the target's.
OSG_STAGESMITH_DLLMAPPING bool keepsTarget(const Background* background);

} // namespace OSG
