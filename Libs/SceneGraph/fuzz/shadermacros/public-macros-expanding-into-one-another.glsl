#version 130
#define A B+B
#define B A+A+c
float r = A; float q = B;
