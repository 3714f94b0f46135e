#version 130
#define F(x) (x+x)
float r = F(F(F(F(a))));
