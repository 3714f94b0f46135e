#version 120
#extension GL_ARB_texture_rectangle : require
// Light pass of the deferred-mapping stage: the diffuse light of OpenGL light 0 (given in
// eye space; directional, point or spot with its attenuation) on the surface colour.
// The passes of all lights are added up. With SHADOWED defined the light is multiplied
// by shadowFactor(), which the light's shadow-map engine links in.
//   uPosition, uNormal, uColor  the G-buffer's targets (texture units)
//   vpOffset                    the viewport's lower-left corner in the window, in pixels

uniform sampler2DRect uPosition;
uniform sampler2DRect uNormal;
uniform sampler2DRect uColor;
uniform vec2 vpOffset;

#ifdef SHADOWED
float shadowFactor(vec3 eyePosition);
#endif

void main()
{
    vec2 texel    = gl_FragCoord.xy - vpOffset;
    vec4 position = texture2DRect(uPosition, texel);
    if(position.w == 0.0)
        discard;
    vec3 normal = normalize(texture2DRect(uNormal, texel).xyz);
    vec3 colour = texture2DRect(uColor, texel).rgb;

    vec3  toLight     = normalize(gl_LightSource[0].position.xyz);
    float attenuation = 1.0;
    if(gl_LightSource[0].position.w != 0.0)
    {
        vec3  d        = gl_LightSource[0].position.xyz - position.xyz;
        float distance = length(d);
        toLight        = d / distance;
        attenuation    = 1.0 / (gl_LightSource[0].constantAttenuation +
                             gl_LightSource[0].linearAttenuation * distance +
                             gl_LightSource[0].quadraticAttenuation * distance * distance);
        if(gl_LightSource[0].spotCutoff <= 90.0)
        {
            float c = dot(-toLight, normalize(gl_LightSource[0].spotDirection));
            attenuation *= c < gl_LightSource[0].spotCosCutoff ? 0.0 : pow(c, gl_LightSource[0].spotExponent);
        }
    }
    float diffuse = max(dot(normal, toLight), 0.0) * attenuation;
#ifdef SHADOWED
    diffuse *= shadowFactor(position.xyz);
#endif
    gl_FragColor = vec4(colour * gl_LightSource[0].diffuse.rgb * diffuse, 1.0);
}
