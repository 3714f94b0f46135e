#version 120
// G-buffer pass of the HDR stage: draw buffer 0 takes the eye-space position (w = 1),
// draw buffer 1 the eye-space normal facing the viewer, with w = 2 marking that geometry
// was drawn there (a background clear leaves w at most 1).

varying vec3 eyePosition;
varying vec3 eyeNormal;

void main()
{
    float len    = length(eyeNormal);
    vec3  normal = len > 0.0 ? eyeNormal / len : vec3(0.0, 0.0, 1.0);
    if(!gl_FrontFacing)
        normal = -normal;
    gl_FragData[0] = vec4(eyePosition, 1.0);
    gl_FragData[1] = vec4(normal, 2.0);
}
