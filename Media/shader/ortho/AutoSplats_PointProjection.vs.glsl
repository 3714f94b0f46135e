#version 330 compatibility

// Pass 0 for orthographic cameras: every point projected with the camera; the nearest
// point of a pixel wins it. An orthographic projection keeps w at 1, so the eye-space
// position needs no division.
out vec3 vEyePosition;
out vec4 vColor;

void main()
{
    vec4 eye     = gl_ModelViewMatrix * gl_Vertex;
    vEyePosition = eye.xyz;
    vColor       = gl_Color;
    gl_Position  = gl_ProjectionMatrix * eye;
}
