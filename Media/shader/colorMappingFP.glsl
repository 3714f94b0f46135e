#version 130
// Colour-mapping pass: maps the value the G-buffer pass stored for each pixel through
// the one-dimensional colour map. The value range [fColorMappingMin, fColorMappingMin +
// 1 / fInvColorMappingSpan] covers the whole map, values outside it take its end colours;
// with banding the map is shown in iColorMappingNumBands flat steps, each the colour at
// the middle of its step. Pixels the scene did not cover (depth 1) keep the colour the
// G-buffer was cleared to (the viewport's background), with alpha 0, so a final pass that
// blends leaves the target as it is there. Values equal to fColorMappingIgnoreValue are
// drawn grey.

uniform sampler2D positionTex;
uniform sampler2D colorMappedAttributeTex;
uniform sampler1D colorMap;
uniform sampler2D brightnessTex;
uniform sampler2D depthTex;

uniform float fColorMappingMin;
uniform float fInvColorMappingSpan;
uniform bool  bColorMappingBanding;
uniform int   iColorMappingNumBands;
uniform float fColorMappingIgnoreValue;

void main()
{
    vec2 uv = gl_TexCoord[0].st;

    if(texture(depthTex, uv).r >= 1.0)
    {
        gl_FragColor = vec4(texture(positionTex, uv).rgb, 0.0);
        return;
    }

    float value = texture(colorMappedAttributeTex, uv).r;
    if(value == fColorMappingIgnoreValue)
    {
        gl_FragColor = vec4(0.5, 0.5, 0.5, 1.0);
        return;
    }

    float t = clamp((value - fColorMappingMin) * fInvColorMappingSpan, 0.0, 1.0);
    if(bColorMappingBanding)
    {
        float bands = float(max(iColorMappingNumBands, 1));
        t           = (min(floor(t * bands), bands - 1.0) + 0.5) / bands;
    }

    // Texel centres, so both ends of the range show the map's end colours whatever its
    // wrap mode.
    float texels = float(max(textureSize(colorMap, 0), 1));
    float coord  = (t * (texels - 1.0) + 0.5) / texels;

    gl_FragColor = vec4(texture(colorMap, coord).rgb, 1.0);
}
