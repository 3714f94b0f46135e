#version 330 compatibility

// Pass 8: the depth of the front-most splats, pushed back by uDepthBias (in normalised
// linear depth), into fb 2's depth alone.
uniform vec2  uViewportSize;
uniform float uNearZ;
uniform float uFarZ;
uniform vec2  uNdcPixel;
uniform vec2  uHalfNdcPixel;
uniform float uLowPassFilterRadius;
uniform float uDepthBias;
uniform vec2  uInvProjParams;
uniform vec2  uInvViewportSize;
uniform float uInvDepthRange;

flat in vec4 gCenter;
flat in vec2 gPixel;
flat in vec4 gData0;
flat in vec4 gData1;

// Where the viewing ray of this pixel meets the splat's plane, in the splat's axes
// (x along the major half-axis, y along the minor, 1 on the rim), and that point's eye z.
// Pixels within the low-pass radius of the point's own pixel always count, so a splat
// smaller than a pixel still covers its pixel.
bool splatHit(out vec2 local, out float zEye, out float lowPassSq)
{
    vec2 ndc = gl_FragCoord.xy * uNdcPixel - 1.0;
    vec3 origin = vec3(ndc * uInvProjParams, 0.0);
    vec3 dir    = vec3(0.0, 0.0, -1.0);
    vec3  normal = gData0.xyz;
    vec3  major  = gData1.xyz;
    vec3  minor  = cross(normal, major);
    float facing = dot(normal, dir);
    vec2  toOwner = gl_FragCoord.xy - (gPixel + 0.5);
    float lowPass = max(uLowPassFilterRadius, 0.5);
    lowPassSq     = dot(toOwner, toOwner) / (lowPass * lowPass);
    zEye          = gCenter.z;
    local         = vec2(2.0);
    if(abs(facing) > 1e-6)
    {
        vec3 hit = origin + dir * (dot(normal, gCenter.xyz - origin) / facing);
        vec3 d   = hit - gCenter.xyz;
        local    = vec2(dot(d, major) / gData0.w, dot(d, minor) / gData1.w);
        if(dot(local, local) <= 1.0)
            zEye = hit.z;
    }
    return dot(local, local) <= 1.0 || lowPassSq <= 1.0;
}

void main()
{
    vec2  local;
    float zEye;
    float lowPassSq;
    if(!splatHit(local, zEye, lowPassSq))
        discard;
    gl_FragDepth = clamp((-zEye - uNearZ) * uInvDepthRange + uDepthBias, 0.0, 1.0);
}
