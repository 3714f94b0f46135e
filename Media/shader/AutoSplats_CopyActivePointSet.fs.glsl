#version 330 compatibility

// Pass 10: the culled active point set (fb 2 c5) becomes the active point set (fb 1 c6).
uniform sampler2DRect uActivePointSetSampler;

layout(location = 0) out vec4 fActivePoint;

void main()
{
    fActivePoint = texelFetch(uActivePointSetSampler, ivec2(gl_FragCoord.xy));
}
