#version 330 compatibility

// Pass 4: a point counts as a neighbour of the point under the fragment when it lies in
// that point's own search sphere (its radius from fb 1 c3). Out: fb 1 c1 (count summed,
// the owner's radius, -, counted) and fb 1 c2 (the owner's bounds).
uniform sampler2DRect uWorldPosSampler;
uniform sampler2DRect uDistributionSampler;

flat in vec4 gCenter;
flat in vec2 gPixel;
flat in vec4 gData0;

layout(location = 0) out vec4 fGather1;
layout(location = 1) out vec4 fGather2;

void main()
{
    ivec2 pixel  = ivec2(gl_FragCoord.xy);
    vec4  point  = texelFetch(uWorldPosSampler, pixel);
    float radius = texelFetch(uDistributionSampler, pixel).r;
    if(point.w <= 0.0)
        discard;
    if(pixel == ivec2(gPixel))
    {
        fGather1 = vec4(0.0, gData0.x, 0.0, 1.0);
        fGather2 = vec4(gData0.y, gData0.z, 0.0, 0.0);
        return;
    }
    if(distance(point.xyz, gCenter.xyz) > radius)
        discard;
    fGather1 = vec4(1.0, 0.0, 0.0, 0.0);
    fGather2 = vec4(0.0);
}
