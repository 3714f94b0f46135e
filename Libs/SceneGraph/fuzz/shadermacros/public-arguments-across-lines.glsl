#version 130
#define F(x, y) x+x+y
float r = F(a+
b,
c);
