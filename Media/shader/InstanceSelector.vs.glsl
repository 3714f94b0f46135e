#version 330 compatibility
// The instance selector: every object below the stage drawn in its own colour (vertex
// colours, else the material's), unlit, whatever program its material has.
out vec4 vColor;

void main()
{
    vColor      = gl_Color;
    gl_Position = ftransform();
}
