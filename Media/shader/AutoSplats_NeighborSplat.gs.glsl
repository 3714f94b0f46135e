#version 330 compatibility

// Turns a point into a screen-aligned square around its pixel that covers a sphere of
// vQuadRadius (eye space) around it: its neighbourhood or its splat. The square lies at
// the depth of the sphere's back, so a GL_GREATER test against the projected points'
// depth keeps only pixels whose point is not behind the sphere. The point's data pass
// through unchanged.
// The square is one point of that size (the stage lets programs set the point size): a
// software rasteriser shades geometry on one thread, and a single output vertex costs a
// quarter of a four-vertex strip.
layout(points) in;
layout(points, max_vertices = 1) out;

uniform vec2  uNdcPixel;
uniform float uNearZ;
uniform float uFarZ;
uniform float uLowPassFilterRadius;
uniform vec2  uInvProjParams;

in vec4  vCenter[];     // eye position; w: pixels per eye-space unit, 0 to derive it
in float vQuadRadius[]; // eye space; 0 or less: the point draws nothing
in vec2  vPixel[];
in vec4  vData0[];
in vec4  vData1[];
in vec4  vData2[];

flat out vec4 gCenter;
flat out vec2 gPixel;
flat out vec4 gData0;
flat out vec4 gData1;
flat out vec4 gData2;

// Squares wider than this are cut: a point without neighbours must not cover the screen.
const float MaxHalfSizePx = 64.0;

// Perspective depth of an eye-space z (negative in front of the camera).
float ndcDepth(float zEye)
{
    float range = uFarZ - uNearZ;
    return (uFarZ + uNearZ) / range + 2.0 * uFarZ * uNearZ / (range * min(zEye, -1e-6));
}

// Pixels per eye-space unit at the given depth.
float pixelsPerUnit(float zEye)
{
    return 1.0 / max(uNdcPixel.x * max(-zEye, 1e-6) * uInvProjParams.x, 1e-12);
}

void main()
{
    if(vQuadRadius[0] <= 0.0)
        return;
    vec3  center   = vCenter[0].xyz;
    float scale    = vCenter[0].w > 0.0 ? vCenter[0].w : pixelsPerUnit(center.z);
    float halfPx   = clamp(vQuadRadius[0] * scale, max(uLowPassFilterRadius, 0.5), MaxHalfSizePx);
    vec2  middle   = (vPixel[0] + 0.5) * uNdcPixel - 1.0;
    float back     = center.z - max(vQuadRadius[0], 1e-4 * abs(center.z));
    float depth    = clamp(ndcDepth(back), -1.0, 1.0);
    gCenter      = vCenter[0];
    gPixel       = vPixel[0];
    gData0       = vData0[0];
    gData1       = vData1[0];
    gData2       = vData2[0];
    gl_Position  = vec4(middle, depth, 1.0);
    gl_PointSize = 2.0 * halfPx;
    EmitVertex();
    EndPrimitive();
}
