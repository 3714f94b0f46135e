#version 130
#define A a+a+a
#define F(x) x*x
float r = F(A);
