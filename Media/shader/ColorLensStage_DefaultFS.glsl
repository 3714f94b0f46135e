#version 120
// G-buffer pass of the colour-lens stage: writes each standard target whose define the
// stage gave (the define's value is the target's output). The depth target holds the
// view-space distance mapped from [near, far] to [0, 1] in every channel. User-defined
// targets need a program of their own.

uniform float uNear;
uniform float uNearFarDiffInv;

varying vec4 vViewPosition;
varying vec3 vViewNormal;

void main()
{
#ifdef VIEW_SPACE_POSITION_SLOT
    gl_FragData[VIEW_SPACE_POSITION_SLOT] = vec4(vViewPosition.xyz / vViewPosition.w, 1.0);
#endif
#ifdef VIEW_SPACE_DEPTH_SLOT
    float depth = (-vViewPosition.z / vViewPosition.w - uNear) * uNearFarDiffInv;
    gl_FragData[VIEW_SPACE_DEPTH_SLOT] = vec4(depth, depth, depth, 1.0);
#endif
#ifdef VIEW_SPACE_NORMAL_SLOT
    vec3 normal = vViewNormal;
    if(dot(normal, normal) > 0.0)
        normal = normalize(normal);
    gl_FragData[VIEW_SPACE_NORMAL_SLOT] = vec4(normal, 1.0);
#endif
#ifdef COLOR_SLOT
    gl_FragData[COLOR_SLOT] = gl_Color;
#endif
}
