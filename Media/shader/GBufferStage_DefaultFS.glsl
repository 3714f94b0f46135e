#version 120
// G-buffer pass of the G-buffer stage. The stage defines <TARGET>_SLOT as the colour
// attachment of every target it has; targets it does not have are not written.
//   VIEW_SPACE_POSITION   eye-space position (w = 1)
//   VIEW_SPACE_DEPTH      eye-space distance along the view axis, 0 at the near and 1 at
//                         the far plane, in every channel
//   VIEW_SPACE_NORMAL     unit eye-space normal (w = 0)
//   LOCAL_SPACE_POSITION  object-space position
//   VERTEX_COLOR          the vertex colour (the material's colour without one)

uniform float uNear;
uniform float uNearFarDiffInv;

varying vec4 vViewPosition;
varying vec3 vViewNormal;
varying vec4 vLocalPosition;
varying vec4 vColor;

void main()
{
    vec3 eye = vViewPosition.xyz / vViewPosition.w;
#ifdef VIEW_SPACE_POSITION_SLOT
    gl_FragData[VIEW_SPACE_POSITION_SLOT] = vec4(eye, 1.0);
#endif
#ifdef VIEW_SPACE_DEPTH_SLOT
    float depth = (-eye.z - uNear) * uNearFarDiffInv;
    gl_FragData[VIEW_SPACE_DEPTH_SLOT] = vec4(depth, depth, depth, 1.0);
#endif
#ifdef VIEW_SPACE_NORMAL_SLOT
    gl_FragData[VIEW_SPACE_NORMAL_SLOT] = vec4(normalize(vViewNormal), 0.0);
#endif
#ifdef LOCAL_SPACE_POSITION_SLOT
    gl_FragData[LOCAL_SPACE_POSITION_SLOT] = vLocalPosition;
#endif
#ifdef VERTEX_COLOR_SLOT
    gl_FragData[VERTEX_COLOR_SLOT] = vColor;
#endif
}
