#version 330 compatibility

// Pass 3: each active point updates its search radius from the neighbours the last
// gathering counted (fb 1 c1: count, radius, -, counted; fb 1 c2: the largest radius
// known to hold too few, the smallest known to hold too many), then draws a square over
// its new search sphere.
// Too few neighbours and no upper bound: grow by sqrt(k / count), at most by
// uMaxExpansionThreshold, in the first uMaxExpansionSteps iterations only (a point without
// neighbours must not grow without end). Once bounded on both sides: bisection.
uniform int   uCurrentIteration;
uniform int   uMaxExpansionSteps;
uniform int   uKNeighborhood;
uniform float uMaxExpansionThreshold;
uniform vec2  uNdcPixel;
uniform vec2  uHalfNdcPixel;
uniform vec2  uViewportSize;
uniform float uNearZ;
uniform float uFarZ;
uniform float uLowPassFilterRadius;
uniform sampler2DRect uWorldPosSampler;
uniform sampler2DRect uGather1Sampler;
uniform sampler2DRect uGather2Sampler;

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
    vec4  gather1 = texelFetch(uGather1Sampler, pixel);
    vec4  gather2 = texelFetch(uGather2Sampler, pixel);
    float count   = gather1.r;
    float radius  = gather1.g;
    float low     = gather2.r;
    float high    = gather2.g;
    float k       = float(uKNeighborhood);
    if(gather1.a > 0.0)
    {
        if(count < k)
        {
            low = max(low, radius);
            if(high > 0.0)
                radius = 0.5 * (radius + high);
            else if(uCurrentIteration < uMaxExpansionSteps)
                radius *= clamp(sqrt(k / max(count, 1.0)), 1.0, max(uMaxExpansionThreshold, 1.0));
        }
        else if(count > k)
        {
            high   = high > 0.0 ? min(high, radius) : radius;
            radius = low > 0.0 ? 0.5 * (low + radius) : radius * max(sqrt(k / count), 0.5);
        }
    }
    vQuadRadius = radius;
    vData0      = vec4(radius, low, high, 0.0);
}
