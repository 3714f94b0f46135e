#version 120
#extension GL_ARB_texture_rectangle : require
// Ambient pass of the deferred-mapping stage: the surface colour times the ambient
// colour. Pixels where nothing was drawn keep the stage's background.
//   uPosition, uColor  the G-buffer's position and colour targets (texture units)
//   vpOffset           the viewport's lower-left corner in the window, in pixels
//   uAmbient           the ambient light

uniform sampler2DRect uPosition;
uniform sampler2DRect uColor;
uniform vec2 vpOffset;
uniform vec3 uAmbient;

void main()
{
    vec2 texel = gl_FragCoord.xy - vpOffset;
    if(texture2DRect(uPosition, texel).w == 0.0)
        discard;
    gl_FragColor = vec4(texture2DRect(uColor, texel).rgb * uAmbient, 1.0);
}
