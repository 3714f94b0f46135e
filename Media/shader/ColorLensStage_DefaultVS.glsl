#version 120
// G-buffer pass of the colour-lens stage: hands the fragment program the view-space
// position and normal and the colour. The stage puts a "#define <TARGET>_SLOT <index>"
// line for each of its targets after the version line.

varying vec4 vViewPosition;
varying vec3 vViewNormal;

void main()
{
    vViewPosition = gl_ModelViewMatrix * gl_Vertex;
    vViewNormal   = gl_NormalMatrix * gl_Normal;
    gl_FrontColor = gl_Color;
    gl_BackColor  = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position   = ftransform();
}
