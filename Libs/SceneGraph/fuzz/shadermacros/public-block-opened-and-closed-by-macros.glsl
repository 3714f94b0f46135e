#version 120
#define BEGIN_MAIN void main() {
#define END_MAIN }
BEGIN_MAIN
  gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);
END_MAIN
