#version 130
#define CAT(x, y) x##y
float CAT(gre, en)() { return 1.0; }
void main() { gl_FragColor = vec4(0.0, CAT(gr, een)(), 0.0, 1.0); }
