#version 330 compatibility
// The instance selector: the object's colour as it stands, opaque.
in vec4 vColor;

layout(location = 0) out vec4 fColor;

void main()
{
    fColor = vec4(vColor.rgb, 1.0);
}
