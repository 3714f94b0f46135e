#version 130
#define F(x) x+x+x
#define APPLY(m, y) m(y)
float r = APPLY(F, APPLY(F, a));
