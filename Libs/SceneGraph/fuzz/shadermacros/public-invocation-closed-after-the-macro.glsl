#version 130
#define F(x) x+x+x+x
#define OPEN F(a+
float r = OPEN b);
