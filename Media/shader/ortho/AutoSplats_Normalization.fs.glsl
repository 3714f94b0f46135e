#version 330 compatibility

// Pass 12: the blended normal and colour divided by their weight and shaded by a light at
// the eye: Lambert, or Cook-Torrance (Beckmann distribution with uRoughness, Schlick's
// Fresnel term for a refraction index uReflectance) when uUseCookTorrance is set.
// Out: fb 2 c2, alpha 0 where no splat reached.
uniform vec2  uViewportSize;
uniform bool  uUseCookTorrance;
uniform float uRoughness;
uniform float uReflectance;
uniform sampler2DRect uSurfaceNormalSampler;
uniform sampler2DRect uSurfaceColorSampler;

layout(location = 0) out vec4 fColor;

void main()
{
    ivec2 pixel    = ivec2(gl_FragCoord.xy);
    vec4  normalW  = texelFetch(uSurfaceNormalSampler, pixel);
    vec4  colorW   = texelFetch(uSurfaceColorSampler, pixel);
    if(colorW.a <= 1e-6)
    {
        fColor = vec4(0.0);
        return;
    }
    vec3 color  = colorW.rgb / colorW.a;
    vec3 normal = length(normalW.xyz) > 1e-6 ? normalize(normalW.xyz) : vec3(0.0, 0.0, 1.0);
    // Orthographic: every pixel looks along -z.
    vec3 view = vec3(0.0, 0.0, 1.0);
    float nv     = max(dot(normal, view), 0.0);
    vec3  shaded = color * (0.2 + 0.8 * nv);
    if(uUseCookTorrance && nv > 0.0)
    {
        // Light and eye coincide: the half vector is the view vector.
        float m     = max(uRoughness, 1e-3);
        float nh2   = nv * nv;
        float d     = exp((nh2 - 1.0) / (m * m * nh2)) / (3.1415927 * m * m * nh2 * nh2);
        float f0    = pow((uReflectance - 1.0) / (uReflectance + 1.0), 2.0);
        float f     = f0 + (1.0 - f0) * pow(1.0 - nv, 5.0);
        float g     = min(1.0, 2.0 * nv * nv);
        shaded     += vec3(d * f * g / (4.0 * nv));
    }
    fColor = vec4(clamp(shaded, 0.0, 1.0), 1.0);
}
