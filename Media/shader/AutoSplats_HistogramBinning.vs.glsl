#version 330 compatibility

// Pass 1: each projected point is counted in the bin of binSize x binSize pixels it lies
// in. The viewport has one pixel per bin, so the point is placed by its pixel scaled to
// the histogram's size.
uniform vec2  uViewportSize;
uniform vec2  uInvViewportSize;
uniform vec2  uViewportHistogramRatio;
uniform vec2  uInvHistogramSize;
uniform float uNearZ;
uniform float uFarZ;
uniform float uInvDepthRange;
uniform sampler2DRect uWorldPosSampler;

out float vDepth;

// The viewport pixel this vertex stands for: one vertex per pixel, row by row.
ivec2 pixelOfVertex()
{
    int width = int(uViewportSize.x);
    return ivec2(gl_VertexID % width, gl_VertexID / width);
}

void main()
{
    ivec2 pixel = pixelOfVertex();
    vec4  point = texelFetch(uWorldPosSampler, pixel);
    vDepth      = clamp((-point.z - uNearZ) * uInvDepthRange, 0.0, 1.0);
    gl_Position = point.w > 0.0 ? vec4((vec2(pixel) + 0.5) * uInvHistogramSize - 1.0, 0.0, 1.0) : vec4(2.0, 2.0, 2.0, 1.0);
}
