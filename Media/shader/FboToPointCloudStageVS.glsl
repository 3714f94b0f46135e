#version 330 compatibility
// Read-back into a point cloud: a quad over the viewport (vertices -1..1, texture
// coordinates 0..1).
out vec2 vTexCoord;

void main()
{
    vTexCoord   = gl_MultiTexCoord0.xy;
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
}
