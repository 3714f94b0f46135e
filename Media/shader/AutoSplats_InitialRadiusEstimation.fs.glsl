#version 330 compatibility

// Pass 2: a first search radius per point. With d points per pixel around it (the count
// of its histogram bin over the bin's area), a disc of r pixels holds k neighbours when
// pi r^2 d = k: r = sqrt(k b^2 / pi) / sqrt(count). The radius goes to eye space through
// the size of one pixel (a perspective pixel grows with the distance).
// Out: fb 1 c1 (count 0, radius, 0, not yet counted) and the active point set fb 1 c6
// (eye position, pixels per eye-space unit).
uniform vec2  uViewportSize;
uniform vec2  uInvViewportSize;
uniform vec2  uViewportHistogramRatio;
uniform vec2  uHistogramSize;
uniform vec2  uInvHistogramSize;
uniform int   uHistogramBinSize;
uniform vec2  uHistogramBinCount;
uniform int   uKNeighborhood;
uniform int   uUseGridCulling;
uniform float uNearZ;
uniform float uFarZ;
uniform vec2  uNdcPixel;
uniform vec2  uNdcBinSize;
uniform float uPixelRadiusPreFactor;
uniform vec2  uInvProjParams;
uniform float uDepthRange;
uniform sampler2DRect uWorldPosSampler;
uniform sampler2DRect uHistogramSampler;

layout(location = 0) out vec4 fGather1;
layout(location = 1) out vec4 fActivePoint;

void main()
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4  point = texelFetch(uWorldPosSampler, pixel);
    if(point.w <= 0.0)
        discard;
    vec4  bin       = texelFetch(uHistogramSampler, pixel / max(uHistogramBinSize, 1));
    float radiusPx  = uPixelRadiusPreFactor / sqrt(max(bin.r, 1.0));
    float pixelSize = max(uNdcPixel.x * max(-point.z, 1e-6) * uInvProjParams.x, 1e-12);
    float radius    = radiusPx * pixelSize;
    // Grid culling: a point far behind the nearest point of its bin lies on a surface
    // that the nearer one hides.
    float nearest = uNearZ + (1.0 - bin.a) * uDepthRange;
    if(uUseGridCulling != 0 && -point.z - nearest > 8.0 * radius)
        discard;
    fGather1     = vec4(0.0, radius, 0.0, 0.0);
    fActivePoint = vec4(point.xyz, 1.0 / pixelSize);
}
