#version 330 compatibility

// Pass 9: an active point stays active only when it is not behind the visibility depth
// (fb 2 depth, normalised linear depth pushed back by the bias): the hidden surfaces
// leave the active point set. Out: fb 2 c5.
uniform float uNearZ;
uniform float uFarZ;
uniform float uInvDepthRange;
uniform sampler2DRect uWorldPosSampler;
uniform sampler2DRect uDepthSampler;

layout(location = 0) out vec4 fActivePoint;

void main()
{
    ivec2 pixel   = ivec2(gl_FragCoord.xy);
    vec4  point   = texelFetch(uWorldPosSampler, pixel);
    float visible = texelFetch(uDepthSampler, pixel).r;
    float depth   = (-point.z - uNearZ) * uInvDepthRange;
    fActivePoint  = point.w > 0.0 && depth <= visible ? point : vec4(0.0);
}
