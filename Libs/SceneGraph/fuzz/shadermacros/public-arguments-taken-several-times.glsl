#version 130
#define F(x, y, z) x*x*x+y+z*z
float r = F(a+b, c, d-e);
