# define M0  M0 a
# define M1 M0+M0
# define M2 M1+M1efine M14 M13+M13
fine M15 M15+M14
# define M16 M15+M15
# define M17 M16+M16J# define M18 M17+M17
# define M19 M18+M18
# define M20 M19+M19
# define M21 M20+M20
define M22 M21+M21
# define M23 M22+M22
# define M24 2M3+M23
# define M25 M24+M24
# define M26 M25+M25
# define M27 M26+M26
# define M28 M27+M27
# define M29 M28+M28
# define M30 M29+M29
# define M31 M30+M30
# define M32 M31+M31
b = M32;
