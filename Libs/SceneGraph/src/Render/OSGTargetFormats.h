// Internal formats of render targets: which are colour-renderable, and the bytes a pixel of
// each takes in the graphics context (what a frame's budget charges for a target).
#pragma once

#include "OSGBaseTypes.h"
#include "OSGGL.h"

namespace OSG
{

// Whether a colour attachment may have `internalFormat`: the unsized GL_RED, GL_RG, GL_RGB and
// GL_RGBA, and every sized colour-renderable format (normalised, float, sRGB, packed and integer
// ones: GL_R11F_G11F_B10F, GL_RGB10_A2, GL_RGBA16, GL_RG32UI ...).
OSG_SYSTEM_DLLMAPPING bool isColorRenderableFormat(GLenum internalFormat);

// The bytes a pixel of `internalFormat` takes: three-channel formats as four channels (as
// contexts store them), unsized and legacy formats as their usual sized form. A value that is
// no known format is taken as the largest (16 bytes), so charging it never under-counts.
OSG_SYSTEM_DLLMAPPING UInt32 getTargetFormatBytes(GLenum internalFormat);

// Bytes of a target of width x height x layers pixels of `internalFormat`, saturating.
OSG_SYSTEM_DLLMAPPING UInt64 getTargetBytes(GLenum internalFormat, UInt64 width, UInt64 height, UInt64 layers = 1);

} // namespace OSG
