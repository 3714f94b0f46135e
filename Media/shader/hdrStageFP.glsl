// Tone mapping of the HDR stage. The stage puts "#version 120" and its feature defines
// (ssao: screen-space ambient occlusion, absColor: show absolute values) in front of this
// text, so the text has no version line of its own.
//
// Inputs, all sampled at the full-screen quad's texture coordinate (0..1):
//   sceneTex     the scene, floating point
//   blurTex      the blurred quarter-size copy of the scene
//   positionTex  eye-space positions of the G-buffer
//   normalTex    eye-space normals of the G-buffer; w is 2 where geometry was drawn
//
// The picture: the scene plus blurAmount times its blur (light spreads around bright
// parts), darkened by the ambient occlusion, is mapped below 1 by 1 - exp(-exposure * c)
// and gamma-corrected (raised to 1 / gamma: a gamma above 1 brightens); effectAmount
// mixes that tone-mapped picture over the plain (clamped) scene. Alpha is the scene's (the
// background's where nothing was drawn), for blending into the target. Where the stage
// draws over what the target holds, its scene buffer is cleared to transparent black: the
// colour is then premultiplied by that alpha, and where nothing was drawn only the glow of
// the blur is added.

uniform sampler2D sceneTex;
uniform sampler2D blurTex;
uniform sampler2D positionTex;
uniform sampler2D normalTex;

uniform float blurAmount;
uniform float exposure;
uniform float effectAmount;
uniform float gamma;

#ifdef ssao
uniform float ssaoRadius; // sampling radius, a fraction of the picture

bool isGeometry(vec4 normal)
{
    return normal.w > 1.5;
}

// How much the neighbourhood within ssaoRadius rises above the surface at uv: 0 on an
// open plane, towards 1 in a crease.
float occlusion(vec2 uv)
{
    vec4 centreNormal = texture2D(normalTex, uv);
    if(!isGeometry(centreNormal))
        return 0.0;
    vec3  p     = texture2D(positionTex, uv).xyz;
    vec3  n     = normalize(centreNormal.xyz);
    float sum   = 0.0;
    float count = 0.0;
    for(int ring = 1; ring <= 4; ++ring)
    {
        float reach = ssaoRadius * float(ring) / 4.0;
        for(int i = 0; i < 8; ++i)
        {
            float angle  = (float(i) + 0.5 * float(ring)) * 0.7853982;
            vec2  at     = uv + vec2(cos(angle), sin(angle)) * reach;
            if(!isGeometry(texture2D(normalTex, at)))
                continue;
            vec3  d    = texture2D(positionTex, at).xyz - p;
            float dist = length(d);
            count += 1.0;
            if(dist < 1e-5)
                continue;
            sum += max(dot(n, d / dist) - 0.1, 0.0) / (1.0 + dist * dist);
        }
    }
    return count > 0.0 ? sum / count : 0.0;
}
#endif

void main()
{
    vec2 uv    = gl_TexCoord[0].st;
    vec4 scene = texture2D(sceneTex, uv);
    vec3 color = scene.rgb;
    vec3 glow  = texture2D(blurTex, uv).rgb;
#ifdef absColor
    color = abs(color);
    glow  = abs(glow);
#endif

    float ao = 1.0;
#ifdef ssao
    ao = clamp(1.0 - 2.0 * occlusion(uv), 0.0, 1.0);
#endif

    vec3 hdr    = max((color + blurAmount * glow) * ao, vec3(0.0));
    vec3 mapped = vec3(1.0) - exp(-exposure * hdr);
    vec3 effect = pow(mapped, vec3(1.0 / max(gamma, 1e-3)));
    vec3 plain  = clamp(color * ao, 0.0, 1.0);
    gl_FragColor = vec4(mix(plain, effect, effectAmount), scene.a);
}
