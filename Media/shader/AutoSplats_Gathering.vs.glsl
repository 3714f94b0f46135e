#version 330 compatibility

// Pass 4: each active point reaches as far as the largest search sphere that holds it
// (fb 1 c3 alpha), so every point whose sphere holds it is found.
uniform vec2  uNdcPixel;
uniform vec2  uHalfNdcPixel;
uniform vec2  uViewportSize;
uniform float uNearZ;
uniform float uFarZ;
uniform float uLowPassFilterRadius;
uniform sampler2DRect uWorldPosSampler;
uniform sampler2DRect uDistributionSampler;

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
    vec4 distribution = texelFetch(uDistributionSampler, pixel);
    vQuadRadius       = distribution.a;
    vData0            = distribution;
}
