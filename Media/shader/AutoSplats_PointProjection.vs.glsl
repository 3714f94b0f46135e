#version 330 compatibility

// Pass 0: every point of the scene projected with the camera; the nearest point of a
// pixel wins it by the depth test. Its eye-space position and colour go to the pixel.
out vec3 vEyePosition;
out vec4 vColor;

void main()
{
    vec4 eye     = gl_ModelViewMatrix * gl_Vertex;
    vEyePosition = eye.xyz / eye.w;
    vColor       = gl_Color;
    gl_Position  = gl_ProjectionMatrix * eye;
}
