#version 120
// G-buffer pass of the deferred-mapping stage, for three targets in this order (float
// RGBA formats): 0 the eye-space position with w = 1 (w = 0 where nothing was drawn),
// 1 the unit eye-space normal of the side the viewer sees (a face seen from its back, wound
// away from the viewer, is lit as its front), 2 the surface colour (the vertex colour, the
// material's colour without one).

varying vec4 vViewPosition;
varying vec3 vViewNormal;
varying vec4 vColor;

void main()
{
    gl_FragData[0] = vec4(vViewPosition.xyz / vViewPosition.w, 1.0);
    vec3 normal    = normalize(vViewNormal);
    gl_FragData[1] = vec4(gl_FrontFacing ? normal : -normal, 0.0);
    gl_FragData[2] = vColor;
}
