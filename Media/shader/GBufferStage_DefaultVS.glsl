#version 120
// G-buffer pass of the G-buffer stage: hands the fragment shader what its targets hold.

// The drawing origin of geometry stored far out, which it draws relative to its centre.
uniform vec3 osg_DrawOrigin;

varying vec4 vViewPosition;
varying vec3 vViewNormal;
varying vec4 vLocalPosition;
varying vec4 vColor;

void main()
{
    vViewPosition  = gl_ModelViewMatrix * gl_Vertex;
    vViewNormal    = gl_NormalMatrix * gl_Normal;
    vLocalPosition = vec4(gl_Vertex.xyz + osg_DrawOrigin * gl_Vertex.w, gl_Vertex.w);
    vColor         = gl_Color;
    gl_Position    = ftransform();
}
