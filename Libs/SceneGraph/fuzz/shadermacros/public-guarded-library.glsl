#version 130
#ifndef FNC_SATURATE
#define FNC_SATURATE
#define saturate(x) clamp(x, 0.0, 1.0)
#endif
#ifndef FNC_MOD289
#define FNC_MOD289
#define mod289(x) (x - floor(x * (1.0 / 289.0)) * 289.0)
#endif
#if !defined(QTR_PI)
#define QTR_PI 0.78539816339
#endif
uniform vec2 p;
void main() { gl_FragColor = vec4(saturate(mod289(p.x) * QTR_PI), saturate(p.y), 0.0, 1.0); }
