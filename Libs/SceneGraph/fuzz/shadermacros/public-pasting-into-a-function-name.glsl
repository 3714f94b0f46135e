#version 130
#define F1(x) x*x*x
#define CAT(x, y) x##y
float r = CAT(F, 1)(a+b);
