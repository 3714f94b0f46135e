#version 130
#ifdef FAST
#define S(x) x
#else
#define S(x) (x*x*x+x*x+x)
#endif
float r = S(S(a));
