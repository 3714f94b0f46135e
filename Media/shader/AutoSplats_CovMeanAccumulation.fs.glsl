#version 330 compatibility

// Pass 6: the point under the fragment takes the drawn point as a neighbour when it lies
// in its own sphere. Offsets from the receiving point keep the sums small and exact:
// fb 1 c0 (sum of offsets, count), c4 (xx, xy, xz, yy), c5 (yz, zz, -, the receiver's
// radius, written by its own fragment).
uniform sampler2DRect uWorldPosSampler;
uniform sampler2DRect uDistributionSampler;

flat in vec4 gCenter;
flat in vec2 gPixel;

layout(location = 0) out vec4 fMean;
layout(location = 1) out vec4 fCov1;
layout(location = 2) out vec4 fCov2;

void main()
{
    ivec2 pixel  = ivec2(gl_FragCoord.xy);
    vec4  point  = texelFetch(uWorldPosSampler, pixel);
    float radius = texelFetch(uDistributionSampler, pixel).r;
    vec3  offset = gCenter.xyz - point.xyz;
    if(point.w <= 0.0 || length(offset) > radius)
        discard;
    bool owner = pixel == ivec2(gPixel);
    fMean      = vec4(offset, 1.0);
    fCov1      = vec4(offset.x * offset.x, offset.x * offset.y, offset.x * offset.z, offset.y * offset.y);
    fCov2      = vec4(offset.y * offset.z, offset.z * offset.z, 0.0, owner ? radius : 0.0);
}
