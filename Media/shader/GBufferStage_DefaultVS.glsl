#version 120
// G-buffer pass of the G-buffer stage: hands the fragment shader what its targets hold.

varying vec4 vViewPosition;
varying vec3 vViewNormal;
varying vec4 vLocalPosition;
varying vec4 vColor;

void main()
{
    vViewPosition  = gl_ModelViewMatrix * gl_Vertex;
    vViewNormal    = gl_NormalMatrix * gl_Normal;
    vLocalPosition = gl_Vertex;
    vColor         = gl_Color;
    gl_Position    = ftransform();
}
