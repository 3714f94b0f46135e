#version 330 compatibility
// Read-back into a point cloud: per pixel the world position (draw buffer 0) and the
// colour (draw buffer 1). The view-depth texture holds the normalised linear eye depth,
// (distance - near) / (far - near) in its red channel; 1 or more means the pixel shows
// nothing, and its position becomes NaN.
uniform sampler2D uViewDepthSampler;
uniform sampler2D uColorSampler;
uniform mat4      uInvPerspectiveMatrix; // row vector times it: the viewing ray at z = -1
uniform mat4      uInvViewMatrix;        // transposed: row vector times it goes to world
uniform float     uNear;
uniform float     uNearFarRange;
uniform int       uViewportWidth;
uniform int       uViewportHeight;

in vec2 vTexCoord;

layout(location = 0) out vec4 fPosition;
layout(location = 1) out vec4 fColor;

void main()
{
    float viewDepth = texture(uViewDepthSampler, vTexCoord).r;
    fColor          = vec4(texture(uColorSampler, vTexCoord).rgb, 1.0);
    if(viewDepth >= 1.0)
    {
        fPosition = vec4(uintBitsToFloat(0x7fc00000u));
        return;
    }
    vec2  ndc      = vTexCoord * 2.0 - 1.0;
    vec3  ray      = (vec4(ndc, 1.0, 0.0) * uInvPerspectiveMatrix).xyz;
    float distance = uNear + viewDepth * uNearFarRange;
    vec3  eye      = -distance * ray;
    fPosition      = vec4((vec4(eye, 1.0) * uInvViewMatrix).xyz, 1.0);
}
