// Fragment programs of small image filters, for stages that shrink and blur their
// pictures: each reads the texture on the sampler uniform "inputTex" at the fixed-function
// texture coordinate and writes the filtered colour. The programs are GLSL 1.20.
#pragma once

#include "OSGSimpleSHLChunk.h"

#include <string>

namespace OSG
{

// Halves an image: drawn over a target half the size of the input (a full-screen quad with
// texture coordinates 0..1 on `texCoordUnit`), each output pixel is the mean of the 2 x 2
// input texels it covers. That mean comes from one linearly filtered fetch at the corner
// the four texels share, so the input texture must filter linearly. "inputTex" is set to 0.
OSG_SYSTEM_DLLMAPPING SimpleSHLChunkTransitPtr generate2DShrinkHalfFilterFP(UInt32 texCoordUnit);

// One direction of a Gaussian blur (horizontal, or vertical when `vertical`).
// `width` is the blur radius in texels: the taps lie at -R..R texels with R = ceil(width),
// weighted exp(-k^2 / (2 s^2)) with s = width / 3 and normalised to sum 1; a width of 0 or
// less (or not a number) copies the input, one above 64 is taken as 64.
// With `normalizedCoords` the input is a 2D texture addressed 0..1 and one texel is
// 1 / `imageWidth` (1 / `imageHeight` vertically) of it; without, it is a rectangle texture
// addressed in texels (the image size is not used). The text reads texture coordinate 0.
OSG_SYSTEM_DLLMAPPING std::string generate1DConvolutionFilterFPString(Real32 width, bool vertical,
                                                                      bool normalizedCoords, Int32 imageWidth,
                                                                      Int32 imageHeight);

// A chunk with that program as its fragment program and "inputTex" set to 0.
OSG_SYSTEM_DLLMAPPING SimpleSHLChunkTransitPtr generate1DConvolutionFilterFP(Real32 width, bool vertical,
                                                                             bool normalizedCoords, Int32 imageWidth,
                                                                             Int32 imageHeight);

} // namespace OSG
