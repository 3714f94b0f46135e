#version 130
#define ID(x) x
#define F(x) x+x
float r = ID(F)(ID(F)(a));
