#version 120
#define DECLARE_SAT(T) T sat(T x) { return clamp(x, T(0), T(1)); }
DECLARE_SAT(float)
DECLARE_SAT(vec4)
void main() { gl_FragColor = sat(vec4(-1.0, 2.0, -3.0, 1.0)) * sat(5.0); }
