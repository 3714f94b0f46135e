#version 120
// G-buffer pass of the HDR stage (drawn in place of every material's program): eye-space
// position and normal of each fragment, for the ambient occlusion of hdrStageFP.glsl.

varying vec3 eyePosition;
varying vec3 eyeNormal;

void main()
{
    vec4 p      = gl_ModelViewMatrix * gl_Vertex;
    eyePosition = p.xyz / p.w;
    eyeNormal   = gl_NormalMatrix * gl_Normal;
    gl_Position = ftransform();
}
