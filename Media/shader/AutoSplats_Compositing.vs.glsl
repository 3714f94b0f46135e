#version 330 compatibility
// Pass 13: one triangle that covers the viewport of the enclosing target, (-1, -1),
// (3, -1), (-1, 3), with texture coordinates 0 to 2 across it.
out vec2 vTexCoord;

void main()
{
    vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vTexCoord   = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
