#version 130
#define f(x) f(x+1)
float r = f(f(a));
