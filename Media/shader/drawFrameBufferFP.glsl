#version 120
// Final pass of the colour-mapping stage: shows the colour-mapped image.

uniform sampler2D sceneTex;

void main()
{
    gl_FragColor = texture2D(sceneTex, gl_TexCoord[0].st);
}
