#version 330 compatibility

// Pass 11: every projected point (fb 0 c0) with a splat draws it, with its colour.
uniform vec2  uViewportSize;
uniform vec2  uInvViewportSize;
uniform float uNearZ;
uniform float uFarZ;
uniform float uInvDepthRange;
uniform vec2  uNdcPixel;
uniform vec2  uHalfNdcPixel;
uniform sampler2DRect uWorldPosSampler;
uniform sampler2DRect uColorSampler;
uniform sampler2DRect uSplatParams1Sampler;
uniform sampler2DRect uSplatParams2Sampler;

out vec4  vCenter;
out float vQuadRadius;
out vec2  vPixel;
out vec4  vData0;
out vec4  vData1;
out vec4  vData2;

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
    vPixel      = vec2(pixel);
    vCenter     = point;
    vQuadRadius = 0.0;
    vData0      = vec4(0.0);
    vData1      = vec4(0.0);
    vData2      = vec4(0.0);
    gl_Position = vec4((vec2(pixel) + 0.5) * uNdcPixel - 1.0, 0.0, 1.0);
    if(point.w <= 0.0)
        return;
    // The projection gives the splat's size on screen (the position carries no scale).
    vCenter = vec4(point.xyz, 0.0);
    vec4 splat1 = texelFetch(uSplatParams1Sampler, pixel);
    vec4 splat2 = texelFetch(uSplatParams2Sampler, pixel);
    if(splat1.w <= 0.0)
        return;
    // The square bounds the ellipse with a margin for the perspective of a tilted splat.
    vQuadRadius = 1.1 * max(splat1.w, splat2.w);
    vData0      = splat1;
    vData1      = splat2;
    vData2 = texelFetch(uColorSampler, pixel);
}
