#version 130
#define A a+b
#define B A*A
#define C B-B
float r = C;
