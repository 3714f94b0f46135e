#version 130
#define M1 a+a+a+a
#define CAT(x, y) x##y
float r = CAT(M, 1) + CAT(M, 1);
