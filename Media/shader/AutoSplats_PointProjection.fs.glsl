#version 330 compatibility

// Pass 0: fb 0 c0 the eye-space position (w = 1 marks a pixel holding a point), fb 0 c1
// the point's colour.
in vec3 vEyePosition;
in vec4 vColor;

layout(location = 0) out vec4 fPosition;
layout(location = 1) out vec4 fColor;

void main()
{
    fPosition = vec4(vEyePosition, 1.0);
    fColor    = vec4(vColor.rgb, 1.0);
}
