#version 120
// G-buffer pass of the colour-mapping stage: hands the fragment program the vertex
// position and normal as the geometry stores them, and the texture coordinates and the
// colour, so that any of them can be colour-mapped.

// The drawing origin of geometry stored far out, which it draws relative to its centre.
uniform vec3 osg_DrawOrigin;

varying vec4 pos;
varying vec4 vertNorm;

void main()
{
    pos      = vec4(gl_Vertex.xyz + osg_DrawOrigin * gl_Vertex.w, gl_Vertex.w);
    vertNorm = vec4(gl_Normal, 0.0);

    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_TexCoord[1] = gl_MultiTexCoord1;
    gl_TexCoord[2] = gl_MultiTexCoord2;
    gl_TexCoord[3] = gl_MultiTexCoord3;
    gl_TexCoord[4] = gl_MultiTexCoord4;
    gl_TexCoord[5] = gl_MultiTexCoord5;
    gl_TexCoord[6] = gl_MultiTexCoord6;
    gl_TexCoord[7] = gl_MultiTexCoord7;
    gl_FrontColor  = gl_Color;
    gl_BackColor   = gl_Color;

    gl_Position = ftransform();
}
