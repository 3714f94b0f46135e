#version 130
#define SAMPLE(t, uv) texture(t, uv*2.0+uv)
#define TEX SAMPLE
vec4 r = TEX(s, c);
