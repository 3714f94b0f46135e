#version 120
// G-buffer pass of the deferred-mapping stage.

varying vec4 vViewPosition;
varying vec3 vViewNormal;
varying vec4 vColor;

void main()
{
    vViewPosition = gl_ModelViewMatrix * gl_Vertex;
    vViewNormal   = gl_NormalMatrix * gl_Normal;
    vColor        = gl_Color;
    gl_Position   = ftransform();
}
