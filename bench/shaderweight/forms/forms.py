#!/usr/bin/env python3
"""The nested forms measured, and a generator of each at a nesting of N levels.

usage: forms.py list                 names of the forms, one a line
       forms.py gen FORM N [DIR]     writes FORM nested N levels (FORM.STAGE, and FORM.vert
                                     when the form brings its own vertex shader) into DIR, or
                                     prints the shader when DIR is not given

A form is an expression nested through one operand (written as a template in which X is the
previous level), or a generator of statements. Each form yields (stage, source, vertex source
or None). The generated program reads uniforms only, so nothing folds to a constant.
"""
import re
import sys

HEAD450 = """#version 450 compatibility
uniform float a, b, u, w;
uniform vec2 a2, b2;
uniform vec3 a3, b3, n3;
uniform vec4 v, v2, v3;
uniform int ia, ib, ic;
uniform uint ua, ub, uc;
uniform ivec4 iv, iv2;
uniform uvec4 uv, uv2;
uniform bool bc, bd;
uniform bvec4 bv;
uniform mat2 m2;
uniform mat3 m3;
uniform mat4 m4, m4b;
uniform double da, db;
uniform dvec4 dv, dv2;
uniform int iarr[4];
uniform sampler1D s1;
uniform sampler2D s2;
uniform sampler3D s3;
uniform samplerCube sc;
uniform sampler1DShadow s1s;
uniform sampler2DShadow s2s;
uniform samplerCubeShadow scs;
uniform sampler2DArray s2a;
uniform samplerCubeArray sca;
uniform sampler2DRect s2r;
uniform isampler2D is2;
uniform isampler2DMS is2ms;
uniform samplerBuffer sb;
layout(rgba32f) uniform image2D img;
layout(r32ui) uniform uimage2D uimg;
layout(r32i) uniform iimage2D iimg;
layout(std430, binding = 0) buffer Buf { uint bu[4]; int bi[4]; };
struct S { float f; vec4 g; };
"""

# Older headers for the version comparison (float uniforms only).
def head_old(version):
    return "#version %s\nuniform float a;\nuniform float b;\nuniform float u;\nuniform float w;\n" % version

LEAF = {'float': 'a', 'vec2': 'a2', 'vec3': 'a3', 'vec4': 'v', 'int': 'ia', 'uint': 'ua', 'bool': 'bc',
        'bvec4': 'bv', 'ivec2': 'iv.xy', 'ivec4': 'iv', 'uvec2': 'uv.xy', 'uvec4': 'uv', 'mat2': 'm2',
        'mat3': 'm3', 'mat4': 'm4', 'double': 'da', 'dvec4': 'dv'}


def to_vec4(t, e):
    return {'float': 'vec4(%s)', 'vec2': 'vec4(%s, 0.0, 1.0)', 'vec3': 'vec4(%s, 1.0)', 'vec4': '%s',
            'int': 'vec4(float(%s))', 'uint': 'vec4(float(%s))', 'bool': 'vec4(float(%s))',
            'bvec4': 'vec4(%s)', 'ivec2': 'vec4(vec2(%s), 0.0, 1.0)', 'ivec4': 'vec4(%s)',
            'uvec2': 'vec4(vec2(%s), 0.0, 1.0)', 'uvec4': 'vec4(%s)', 'mat2': 'vec4(%s[0], %s[1])',
            'mat3': 'vec4(%s[0], 1.0)', 'mat4': '%s[0]', 'double': 'vec4(float(%s))',
            'dvec4': 'vec4(%s)'}[t].replace('%s', e)


def nest(tmpl, seed, n):
    pre, post = re.split(r'\bX\b', tmpl)
    return pre * n + seed + post * n


FORMS = {}   # name -> dict(cat, gen(n) -> (stage, src, vsrc), through, note, sizes)
ORDER = []


def add(name, cat, gen, through='', note='', sizes=(100, 500, 1500, 3000)):
    assert name not in FORMS, name
    FORMS[name] = dict(cat=cat, gen=gen, through=through, note=note, sizes=sizes)
    ORDER.append(name)


def expr(name, cat, t, tmpl, through='1', note='', decl='', pre='', head=None, vsrc=None, seed=None):
    """T r = <tmpl nested n times around the leaf>; written to gl_FragColor."""
    def gen(n):
        body = "void main() {\n%s    %s r = %s;\n    gl_FragColor = %s;\n}\n" % (
            pre, t, nest(tmpl, seed or LEAF[t], n), to_vec4(t, 'r'))
        return 'frag', (head or HEAD450) + decl + body, vsrc
    add(name, cat, gen, through, note)


VIN = "in vec4 vin;\n"
VIN_VS = ("#version 450 compatibility\nout vec4 vin;\n"
          "void main() { vin = gl_Vertex; gl_Position = gl_Vertex; }\n")

# ---------------------------------------------------------------- operators
OPS = [
    # name, type, template, through, note
    ('add', 'float', 'X+b', '1', 'no parentheses'), ('add', 'float', 'b+(X)', '2', ''),
    ('sub', 'float', 'X-b', '1', 'no parentheses'), ('sub', 'float', 'b-(X)', '2', ''),
    ('mul', 'float', 'X*b', '1', 'no parentheses'), ('mul', 'float', 'b*(X)', '2', ''),
    ('div', 'float', 'X/b', '1', 'no parentheses'), ('div', 'float', 'b/(X)', '2', ''),
    ('muladd', 'float', 'X+a*b', '1', 'a+a*b+a*b...'),
    ('neg', 'float', '-(X)', '1', ''), ('plus', 'float', '+(X)', '1', 'unary +'),
    ('vadd', 'vec4', 'X+v2', '1', ''), ('vsub', 'vec4', 'v2-(X)', '2', ''), ('vmul', 'vec4', 'X*v2', '1', ''),
    ('vdiv', 'vec4', 'X/v2', '1', ''), ('vneg', 'vec4', '-(X)', '1', ''),
    ('vmulscalar', 'vec4', 'X*a', '1', 'vec4*float'), ('scalarmulv', 'vec4', 'a*(X)', '2', 'float*vec4'),
    ('iadd', 'int', 'X+ib', '1', ''), ('isub', 'int', 'ib-(X)', '2', ''), ('imul', 'int', 'X*ib', '1', ''),
    ('idiv', 'int', 'X/ib', '1', ''), ('idiv', 'int', 'ib/(X)', '2', ''),
    ('imod', 'int', 'X%ib', '1', ''), ('imod', 'int', 'ib%(X)', '2', ''), ('ineg', 'int', '-(X)', '1', ''),
    ('iand', 'int', 'X&ib', '1', ''), ('ior', 'int', 'X|ib', '1', ''), ('ixor', 'int', 'X^ib', '1', ''),
    ('inot', 'int', '~(X)', '1', ''), ('ishl', 'int', 'X<<ib', '1', ''), ('ishl', 'int', 'ib<<(X)', '2', ''),
    ('ishr', 'int', 'X>>ib', '1', ''), ('ishr', 'int', 'ib>>(X)', '2', ''),
    ('uadd', 'uint', 'X+ub', '1', ''), ('umul', 'uint', 'X*ub', '1', ''), ('udiv', 'uint', 'X/ub', '1', ''),
    ('umod', 'uint', 'X%ub', '1', ''), ('uand', 'uint', 'X&ub', '1', ''), ('unot', 'uint', '~(X)', '1', ''),
    ('ushl', 'uint', 'X<<ub', '1', ''), ('ushr', 'uint', 'X>>ub', '1', ''),
    ('ivadd', 'ivec4', 'X+iv2', '1', ''), ('ivmod', 'ivec4', 'X%iv2', '1', ''), ('uvshr', 'uvec4', 'X>>uv2', '1', ''),
    ('dadd', 'double', 'X+db', '1', ''), ('dmul', 'double', 'X*db', '1', ''), ('ddiv', 'double', 'X/db', '1', ''),
    ('dneg', 'double', '-(X)', '1', ''), ('dvadd', 'dvec4', 'X+dv2', '1', ''),
    ('lt', 'float', 'float(X<b)', '1', 'with float(bool)'), ('le', 'float', 'float(X<=b)', '1', 'with float(bool)'),
    ('gt', 'float', 'float(X>b)', '1', 'with float(bool)'), ('ge', 'float', 'float(X>=b)', '1', 'with float(bool)'),
    ('eq', 'float', 'float(X==b)', '1', 'with float(bool)'), ('ne', 'float', 'float(X!=b)', '1', 'with float(bool)'),
    ('beq', 'bool', 'X==bd', '1', ''), ('bne', 'bool', 'X!=bd', '1', ''),
    ('and', 'bool', 'X&&bd', '1', ''), ('and', 'bool', 'bd&&(X)', '2', ''),
    ('or', 'bool', 'X||bd', '1', ''), ('or', 'bool', 'bd||(X)', '2', ''),
    ('xor', 'bool', 'X^^bd', '1', ''), ('xor', 'bool', 'bd^^(X)', '2', ''), ('not', 'bool', '!(X)', '1', ''),
    ('comma', 'float', '(X, b)', '1', 'value of X discarded'), ('comma', 'float', '(b, X)', '2', ''),
    ('matvec', 'vec4', 'm4*(X)', '2', 'mat4*vec4'), ('vecmat', 'vec4', 'X*m4', '1', 'vec4*mat4'),
    ('matmat', 'mat4', 'X*m4b', '1', 'mat4*mat4'), ('matmat', 'mat4', 'm4b*(X)', '2', 'mat4*mat4'),
    ('mat3vec', 'vec3', 'm3*(X)', '2', 'mat3*vec3'), ('mat2mat', 'mat2', 'X*m2', '1', 'mat2*mat2'),
    ('matadd', 'mat4', 'X+m4b', '1', 'mat4+mat4'), ('matscalar', 'mat4', 'X*a', '1', 'mat4*float'),
    ('swizzle', 'vec4', 'X.wzyx', '1', ''), ('swizzle_scalar', 'float', '(X).x', '1', 'float.x'),
    ('index_dyn_uniform', 'int', 'iarr[X]', 'index', 'uniform int[4], dynamic index'),
    ('index_const_array', 'float', 'float[2](X, b)[0]', '1', 'array constructor + constant index'),
    ('index_dyn_vector', 'float', 'vec4(X)[ib]', '1', 'vec4(float) + dynamic index'),
    ('index_const_vector', 'float', 'vec2(X, b)[0]', '1', 'vec2 constructor + constant index'),
    ('struct_field', 'float', 'S(X, v).f', '1', 'struct constructor + field'),
    ('ternary', 'bool', '(X ? bd : bc)', 'cond', ''), ('ternary', 'float', '(bc ? X : b)', '2', ''),
    ('ternary', 'float', '(bc ? b : X)', '3', ''), ('ternary_noparen', 'float', 'bc ? b : X', '3', 'right-assoc'),
    ('ctor_float', 'float', 'float(X)', '1', 'float(float)'), ('ctor_int_float', 'float', 'float(int(X))', '1', ''),
    ('ctor_vec4', 'vec4', 'vec4(X)', '1', 'vec4(vec4)'),
    ('ctor_vec4_scalars', 'float', 'vec4(X, b, b, b).x', '1', 'with .x'),
    ('ctor_mat4_cols', 'vec4', 'mat4(X, v2, v2, v2)[0]', '1', 'with [0]'),
    ('ctor_mat2_scalar', 'mat2', 'mat2(X[0][0])', '1', 'with [0][0]'),
    ('ctor_mat_mat', 'mat4', 'mat4(mat3(X))', '1', 'mat4(mat3(mat4))'),
    ('implicit_int_to_float', 'int', 'int(a+(X))', '2', 'int converted in a float add, then int()'),
]
for name, t, tmpl, thr, note in OPS:
    nm = name if thr in ('1', '') else name + '_' + thr
    if nm in FORMS:
        nm = name + '_op' + thr
    expr('op_' + nm, 'operator', t, tmpl, thr, note)
# X+a*b: a sum whose terms are expressions (see the forms term_* below).
FORMS['op_muladd']['cat'] = 'term'

# without parentheses (unary operators nest in the parser's stack all the same), and bare parentheses
expr('op_parens', 'operator', 'float', '(X)', '1', 'redundant parentheses only')
expr('op_plus_noparen', 'operator', 'float', '+ X', '1', '+ + + a')
expr('op_neg_noparen', 'operator', 'float', '- X', '1', '- - - a')
expr('op_not_noparen', 'operator', 'bool', '!X', '1', '!!!bc')
expr('op_inot_noparen', 'operator', 'int', '~X', '1', '~~~ia')

# assignments as expressions, increments
expr('op_assign_expr', 'operator', 'float', '(t = X)', 'rhs', pre='    float t = b;\n')
for op in ['+=', '-=', '*=', '/=']:
    expr('op_assign%s_expr' % {'+=': 'add', '-=': 'sub', '*=': 'mul', '/=': 'div'}[op], 'operator', 'float',
         '(t %s X)' % op, 'rhs', pre='    float t = b;\n')
for op, nm in [('%=', 'mod'), ('<<=', 'shl'), ('>>=', 'shr'), ('&=', 'and'), ('|=', 'or'), ('^=', 'xor')]:
    expr('op_assign%s_expr' % nm, 'operator', 'int', '(k %s X)' % op, 'rhs', pre='    int k = ib;\n')
LOCAL_ARR = '    int karr[4] = int[4](ia, ib, ic, ia);\n'
expr('op_index_dyn_local', 'operator', 'int', 'karr[X]', 'index', 'local int[4], dynamic index', pre=LOCAL_ARR)
for nm, tmpl in [('preinc', '++karr[X]'), ('predec', '--karr[X]'), ('postinc', 'karr[X]++'), ('postdec', 'karr[X]--')]:
    expr('op_' + nm, 'operator', 'int', tmpl, 'index', 'through the index of karr[] (compare op_index_dyn_local)',
         pre=LOCAL_ARR)

# ---------------------------------------------------------------- built-in functions
BUILTINS = [
    # angle and trigonometry
    ('radians', 'float', 'radians(X)'), ('degrees', 'float', 'degrees(X)'), ('sin', 'float', 'sin(X)'),
    ('cos', 'float', 'cos(X)'), ('tan', 'float', 'tan(X)'), ('asin', 'float', 'asin(X)'),
    ('acos', 'float', 'acos(X)'), ('atan', 'float', 'atan(X)'), ('atan2_y', 'float', 'atan(X, b)'),
    ('atan2_x', 'float', 'atan(b, X)'), ('sinh', 'float', 'sinh(X)'), ('cosh', 'float', 'cosh(X)'),
    ('tanh', 'float', 'tanh(X)'), ('asinh', 'float', 'asinh(X)'), ('acosh', 'float', 'acosh(X)'),
    ('atanh', 'float', 'atanh(X)'), ('vsin', 'vec4', 'sin(X)'), ('vatan2', 'vec4', 'atan(X, v2)'),
    # exponential
    ('pow_x', 'float', 'pow(X, b)'), ('pow_y', 'float', 'pow(b, X)'), ('exp', 'float', 'exp(X)'),
    ('log', 'float', 'log(X)'), ('exp2', 'float', 'exp2(X)'), ('log2', 'float', 'log2(X)'),
    ('sqrt', 'float', 'sqrt(X)'), ('inversesqrt', 'float', 'inversesqrt(X)'), ('dsqrt', 'double', 'sqrt(X)'),
    # common
    ('abs', 'float', 'abs(X)'), ('sign', 'float', 'sign(X)'), ('floor', 'float', 'floor(X)'),
    ('trunc', 'float', 'trunc(X)'), ('round', 'float', 'round(X)'), ('roundEven', 'float', 'roundEven(X)'),
    ('ceil', 'float', 'ceil(X)'), ('fract', 'float', 'fract(X)'), ('mod_x', 'float', 'mod(X, b)'),
    ('mod_y', 'float', 'mod(b, X)'), ('modf', 'float', 'modf(X, ip)'),
    ('min_x', 'float', 'min(X, b)'), ('min_y', 'float', 'min(b, X)'), ('max_x', 'float', 'max(X, b)'),
    ('max_y', 'float', 'max(b, X)'), ('clamp_x', 'float', 'clamp(X, u, w)'), ('clamp_lo', 'float', 'clamp(b, X, w)'),
    ('clamp_hi', 'float', 'clamp(b, u, X)'), ('mix_x', 'float', 'mix(X, b, u)'), ('mix_y', 'float', 'mix(b, X, u)'),
    ('mix_a', 'float', 'mix(b, w, X)'), ('mix_bool_x', 'float', 'mix(X, b, bc)'), ('mix_bool_sel', 'bool', 'mix(bc, bd, X)'),
    ('step_edge', 'float', 'step(X, b)'), ('step_x', 'float', 'step(b, X)'),
    ('smoothstep_e0', 'float', 'smoothstep(X, u, b)'), ('smoothstep_e1', 'float', 'smoothstep(u, X, b)'),
    ('smoothstep_x', 'float', 'smoothstep(u, w, X)'), ('isnan', 'float', 'float(isnan(X))'),
    ('isinf', 'float', 'float(isinf(X))'), ('floatBitsToInt', 'float', 'intBitsToFloat(floatBitsToInt(X))'),
    ('floatBitsToUint', 'float', 'uintBitsToFloat(floatBitsToUint(X))'), ('fma_a', 'float', 'fma(X, b, u)'),
    ('fma_b', 'float', 'fma(b, X, u)'), ('fma_c', 'float', 'fma(b, u, X)'), ('frexp', 'float', 'frexp(X, ie)'),
    ('ldexp_x', 'float', 'ldexp(X, ib)'), ('ldexp_exp', 'int', 'int(ldexp(b, X))'),
    ('iabs', 'int', 'abs(X)'), ('isign', 'int', 'sign(X)'), ('imin', 'int', 'min(X, ib)'), ('imax', 'int', 'max(X, ib)'),
    ('iclamp', 'int', 'clamp(X, ib, ic)'), ('umin', 'uint', 'min(X, ub)'), ('uclamp', 'uint', 'clamp(X, ub, uc)'),
    ('vabs', 'vec4', 'abs(X)'), ('vmix', 'vec4', 'mix(X, v2, v3)'), ('vmod', 'vec4', 'mod(X, v2)'),
    ('vsmoothstep', 'vec4', 'smoothstep(v2, v3, X)'), ('dmod', 'double', 'mod(X, db)'),
    # packing
    ('packUnorm2x16', 'vec2', 'unpackUnorm2x16(packUnorm2x16(X))'),
    ('packSnorm2x16', 'vec2', 'unpackSnorm2x16(packSnorm2x16(X))'),
    ('packUnorm4x8', 'vec4', 'unpackUnorm4x8(packUnorm4x8(X))'),
    ('packSnorm4x8', 'vec4', 'unpackSnorm4x8(packSnorm4x8(X))'),
    ('packHalf2x16', 'vec2', 'unpackHalf2x16(packHalf2x16(X))'),
    ('packDouble2x32', 'uvec2', 'unpackDouble2x32(packDouble2x32(X))'),
    # geometric
    ('length', 'float', 'length(X)'), ('distance_x', 'float', 'distance(X, b)'),
    ('distance_y', 'float', 'distance(b, X)'), ('dot', 'float', 'dot(X, b)'), ('normalize', 'float', 'normalize(X)'),
    ('faceforward_n', 'float', 'faceforward(X, b, u)'), ('faceforward_i', 'float', 'faceforward(b, X, u)'),
    ('faceforward_nref', 'float', 'faceforward(b, u, X)'), ('reflect_i', 'float', 'reflect(X, b)'),
    ('reflect_n', 'float', 'reflect(b, X)'), ('refract_i', 'float', 'refract(X, b, u)'),
    ('refract_n', 'float', 'refract(b, X, u)'), ('refract_eta', 'float', 'refract(b, w, X)'),
    ('vlength', 'vec3', 'a3*length(X)'), ('vdistance', 'vec3', 'a3*distance(X, b3)'),
    ('vdot', 'vec3', 'a3*dot(X, b3)'), ('vnormalize', 'vec3', 'normalize(X)'),
    ('cross_x', 'vec3', 'cross(X, b3)'), ('cross_y', 'vec3', 'cross(b3, X)'), ('vfaceforward', 'vec3', 'faceforward(X, b3, n3)'),
    ('vreflect', 'vec3', 'reflect(X, n3)'), ('vrefract_i', 'vec3', 'refract(X, n3, u)'),
    ('vrefract_n', 'vec3', 'refract(b3, X, u)'),
    # matrix
    ('matrixCompMult_x', 'mat4', 'matrixCompMult(X, m4b)'), ('matrixCompMult_y', 'mat4', 'matrixCompMult(m4b, X)'),
    ('outerProduct_c', 'vec4', 'outerProduct(X, v2)[0]'), ('outerProduct_r', 'vec4', 'outerProduct(v2, X)[0]'),
    ('transpose', 'mat4', 'transpose(X)'), ('determinant2', 'float', 'determinant(mat2(X))'),
    ('determinant3', 'float', 'determinant(mat3(X))'), ('determinant4', 'float', 'determinant(mat4(X))'),
    ('inverse2', 'mat2', 'inverse(X)'), ('inverse3', 'mat3', 'inverse(X)'), ('inverse4', 'mat4', 'inverse(X)'),
    # vector relational
    ('lessThan', 'vec4', 'vec4(lessThan(X, v2))'), ('lessThanEqual', 'vec4', 'vec4(lessThanEqual(X, v2))'),
    ('greaterThan', 'vec4', 'vec4(greaterThan(X, v2))'), ('greaterThanEqual', 'vec4', 'vec4(greaterThanEqual(X, v2))'),
    ('equal', 'vec4', 'vec4(equal(X, v2))'), ('notEqual', 'vec4', 'vec4(notEqual(X, v2))'),
    ('bequal', 'bvec4', 'equal(X, bv)'), ('vnot', 'bvec4', 'not(X)'), ('any', 'bool', 'any(bvec4(X))'),
    ('all', 'bool', 'all(bvec4(X))'),
    # integer
    ('uaddCarry', 'uint', 'uaddCarry(X, ub, carry)'), ('usubBorrow', 'uint', 'usubBorrow(X, ub, carry)'),
    ('bitfieldExtract_v', 'int', 'bitfieldExtract(X, ib, ic)'), ('bitfieldExtract_off', 'int', 'bitfieldExtract(ia, X, ic)'),
    ('bitfieldExtract_bits', 'int', 'bitfieldExtract(ia, ib, X)'), ('ubitfieldExtract', 'uint', 'bitfieldExtract(X, ib, ic)'),
    ('bitfieldInsert_base', 'int', 'bitfieldInsert(X, ib, ic, ia)'), ('bitfieldInsert_ins', 'int', 'bitfieldInsert(ib, X, ic, ia)'),
    ('bitfieldInsert_off', 'int', 'bitfieldInsert(ib, ia, X, ic)'), ('bitfieldInsert_bits', 'int', 'bitfieldInsert(ib, ia, ic, X)'),
    ('bitfieldReverse', 'int', 'bitfieldReverse(X)'), ('ubitfieldReverse', 'uint', 'bitfieldReverse(X)'),
    ('bitCount', 'int', 'bitCount(X)'), ('findLSB', 'int', 'findLSB(X)'), ('findMSB', 'int', 'findMSB(X)'),
    ('ufindMSB', 'uint', 'uint(findMSB(X))'),
    # texture lookup (coordinate nested)
    ('texture1D_c', 'float', 'texture(s1, X).x'), ('texture2D_c', 'vec2', 'texture(s2, X).xy'),
    ('texture3D_c', 'vec3', 'texture(s3, X).xyz'), ('textureCube_c', 'vec3', 'texture(sc, X).xyz'),
    ('texture2DArray_c', 'vec3', 'texture(s2a, X).xyz'), ('textureCubeArray_c', 'vec4', 'texture(sca, X)'),
    ('texture2DRect_c', 'vec2', 'texture(s2r, X).xy'), ('texture_shadow_c', 'float', 'texture(s2s, vec3(X, b, u))'),
    ('texture1DShadow_c', 'float', 'texture(s1s, vec3(X, b, u))'), ('textureCubeShadow_c', 'float', 'texture(scs, vec4(X))'),
    ('texture_bias', 'float', 'texture(s2, b2, X).x'), ('textureProj_c', 'vec3', 'textureProj(s2, X).xyz'),
    ('textureLod_c', 'vec2', 'textureLod(s2, X, b).xy'), ('textureLod_lod', 'float', 'textureLod(s2, b2, X).x'),
    ('textureOffset_c', 'vec2', 'textureOffset(s2, X, ivec2(1)).xy'), ('texelFetch_c', 'ivec2', 'texelFetch(is2, X, ib).xy'),
    ('texelFetch_lod', 'int', 'texelFetch(is2, iv.xy, X).x'), ('texelFetch_ms', 'int', 'texelFetch(is2ms, iv.xy, X).x'),
    ('texelFetch_buffer', 'int', 'int(texelFetch(sb, X).x)'),
    ('texelFetchOffset_c', 'ivec2', 'texelFetchOffset(is2, X, ib, ivec2(1)).xy'),
    ('textureProjOffset_c', 'vec3', 'textureProjOffset(s2, X, ivec2(1)).xyz'),
    ('textureLodOffset_c', 'vec2', 'textureLodOffset(s2, X, b, ivec2(1)).xy'),
    ('textureProjLod_c', 'vec3', 'textureProjLod(s2, X, b).xyz'),
    ('textureProjLodOffset_c', 'vec3', 'textureProjLodOffset(s2, X, b, ivec2(1)).xyz'),
    ('textureGrad_c', 'vec2', 'textureGrad(s2, X, b2, b2).xy'), ('textureGrad_dx', 'vec2', 'textureGrad(s2, b2, X, b2).xy'),
    ('textureGradOffset_c', 'vec2', 'textureGradOffset(s2, X, b2, b2, ivec2(1)).xy'),
    ('textureProjGrad_c', 'vec3', 'textureProjGrad(s2, X, b2, b2).xyz'),
    ('textureProjGradOffset_c', 'vec3', 'textureProjGradOffset(s2, X, b2, b2, ivec2(1)).xyz'),
    ('textureGather_c', 'vec2', 'textureGather(s2, X).xy'), ('textureGatherOffset_c', 'vec2', 'textureGatherOffset(s2, X, ivec2(1)).xy'),
    ('textureGatherOffsets_c', 'vec2',
     'textureGatherOffsets(s2, X, ivec2[4](ivec2(0), ivec2(1), ivec2(2), ivec2(3))).xy'),
    ('textureSize_lod', 'int', 'textureSize(s2, X).x'), ('textureQueryLod_c', 'vec2', 'textureQueryLod(s2, X)'),
    # compatibility-profile texture functions
    ('compat_texture1D', 'float', 'texture1D(s1, X).x'), ('compat_texture2D', 'vec2', 'texture2D(s2, X).xy'),
    ('compat_texture2D_bias', 'float', 'texture2D(s2, b2, X).x'), ('compat_texture2DProj', 'vec3', 'texture2DProj(s2, X).xyz'),
    ('compat_texture2DLod', 'vec2', 'texture2DLod(s2, X, b).xy'), ('compat_texture3D', 'vec3', 'texture3D(s3, X).xyz'),
    ('compat_textureCube', 'vec3', 'textureCube(sc, X).xyz'), ('compat_shadow2D', 'vec3', 'shadow2D(s2s, X).xyz'),
    ('compat_shadow2DProj', 'vec4', 'shadow2DProj(s2s, X)'), ('compat_texture1DProj', 'vec2', 'texture1DProj(s1, X).xy'),
    # derivatives
    ('dFdx', 'float', 'dFdx(X)'), ('dFdy', 'float', 'dFdy(X)'), ('fwidth', 'float', 'fwidth(X)'),
    ('dFdxFine', 'float', 'dFdxFine(X)'), ('dFdyFine', 'float', 'dFdyFine(X)'), ('dFdxCoarse', 'float', 'dFdxCoarse(X)'),
    ('dFdyCoarse', 'float', 'dFdyCoarse(X)'), ('fwidthFine', 'float', 'fwidthFine(X)'), ('fwidthCoarse', 'float', 'fwidthCoarse(X)'),
    # noise
    ('noise1', 'float', 'noise1(X)'), ('noise2', 'vec2', 'noise2(X)'), ('noise3', 'vec3', 'noise3(X)'),
    ('noise4', 'vec4', 'noise4(X)'),
    # images and atomics (through the data or the coordinate)
    ('imageLoad_c', 'ivec2', 'ivec2(imageLoad(img, X).xy)'), ('imageAtomicAdd_data', 'uint', 'imageAtomicAdd(uimg, ivec2(1), X)'),
    ('imageAtomicAdd_c', 'ivec2', 'ivec2(imageAtomicAdd(iimg, X, 1))'),
    ('imageAtomicExchange_data', 'uint', 'imageAtomicExchange(uimg, ivec2(1), X)'),
    ('imageAtomicCompSwap_data', 'uint', 'imageAtomicCompSwap(uimg, ivec2(1), ub, X)'),
    ('atomicAdd_data', 'uint', 'atomicAdd(bu[0], X)'), ('atomicMin_data', 'uint', 'atomicMin(bu[0], X)'),
    ('atomicMax_data', 'uint', 'atomicMax(bu[1], X)'), ('atomicAnd_data', 'uint', 'atomicAnd(bu[1], X)'),
    ('atomicOr_data', 'uint', 'atomicOr(bu[2], X)'), ('atomicXor_data', 'uint', 'atomicXor(bu[2], X)'),
    ('atomicExchange_data', 'uint', 'atomicExchange(bu[3], X)'), ('atomicCompSwap_data', 'uint', 'atomicCompSwap(bu[3], ub, X)'),
    ('buffer_index', 'uint', 'bu[X & 3u]', ),
]
BUILTIN_PRE = '    float ip; int ie; uint carry;\n'
for entry in BUILTINS:
    name, t, tmpl = entry[:3]
    expr('fn_' + name, 'builtin', t, tmpl, '', pre=BUILTIN_PRE)
# interpolation functions: the interpolant must be an input variable, so only the sample/offset nests
expr('fn_interpolateAtOffset_o', 'builtin', 'vec2', 'interpolateAtOffset(vin, X).xy', 'offset', decl=VIN, vsrc=VIN_VS)
expr('fn_interpolateAtSample_s', 'builtin', 'int', 'int(interpolateAtSample(vin, X).x)', 'sample', decl=VIN, vsrc=VIN_VS)

# ---------------------------------------------------------------- statements
def main_prog(body, result='r', head=None, decl=''):
    return (head or HEAD450) + decl + "void main() {\n" + body + "    gl_FragColor = vec4(%s);\n}\n" % result


def chain(n, stmt='float h%d = h%d*u+w;\n', start='a'):
    t = "    float h0 = %s;\n" % start
    for i in range(1, n + 1):
        t += "    " + stmt % (i, i - 1)
    return t


def S(name, note='', sizes=(100, 500, 1500, 3000)):
    def deco(f):
        add(name, 'statement', lambda n: ('frag', f(n), None), 'stmt', note, sizes)
        return f
    return deco


@S('st_chain_local', 'float h_i = h_{i-1}*u+w; in main')
def _(n): return main_prog(chain(n), 'h%d' % n)


@S('st_chain_local_add', 'float h_i = h_{i-1}+w; in main')
def _(n): return main_prog(chain(n, 'float h%d = h%d+w;\n'), 'h%d' % n)


@S('st_chain_local_twice', 'float h_i = h_{i-1}*u+h_{i-1}*w; (each value read twice)')
def _(n):
    return main_prog("    float h0 = a;\n" + "".join(
        "    float h%d = h%d*u+h%d*w;\n" % (i, i - 1, i - 1) for i in range(1, n + 1)), 'h%d' % n)


@S('st_chain_assign_same', 'r = r*u+w; repeated (one variable)')
def _(n): return main_prog("    float r = a;\n" + "    r = r*u+w;\n" * n)


@S('st_chain_tmp_same', 'float t_i = r*u+w; r = t_i; repeated')
def _(n): return main_prog("    float r = a;\n" + "".join("    float t%d = r*u+w; r = t%d;\n" % (i, i) for i in range(n)))


@S('st_chain_global', 'globals g_i; in main g_i = g_{i-1}*u+w;')
def _(n):
    decl = "".join("float g%d;\n" % i for i in range(n + 1))
    body = "    g0 = a;\n" + "".join("    g%d = g%d*u+w;\n" % (i, i - 1) for i in range(1, n + 1))
    return main_prog(body, 'g%d' % n, decl=decl)


@S('st_chain_global_init', 'float g_i = g_{i-1}*u+w; at global scope')
def _(n):
    decl = "float h0 = a;\n" + "".join("float h%d = h%d*u+w;\n" % (i, i - 1) for i in range(1, n + 1))
    return main_prog("", 'h%d' % n, decl=decl)


@S('st_chain_outparam', 'void f(in float x, out float y) { y = x*u+w; } f(h_{i-1}, h_i);')
def _(n):
    decl = "void f(in float x, out float y) { y = x*u+w; }\n"
    body = "    float h0 = a;\n" + "".join("    float h%d; f(h%d, h%d);\n" % (i, i - 1, i) for i in range(1, n + 1))
    return main_prog(body, 'h%d' % n, decl=decl)


@S('st_chain_struct', 'S s_i; s_i.f = s_{i-1}.f*u+w;')
def _(n):
    body = "    S s0 = S(a, v);\n" + "".join("    S s%d; s%d.f = s%d.f*u+w;\n" % (i, i, i - 1) for i in range(1, n + 1))
    return main_prog(body, 's%d.f' % n)


@S('st_chain_array', 'float c[N+1]; c[i] = c[i-1]*u+w; (constant indices)')
def _(n):
    body = "    float c[%d];\n    c[0] = a;\n" % (n + 1) + "".join("    c[%d] = c[%d]*u+w;\n" % (i, i - 1) for i in range(1, n + 1))
    return main_prog(body, 'c[%d]' % n)


@S('st_chain_vec_component', 'vec4 q; q.x = q.x*u+w; repeated (swizzle writes)')
def _(n): return main_prog("    vec4 q = v;\n" + "    q.x = q.x*u+q.y;\n" * n, 'q.x')


@S('st_fchain', 'f_k(x) = f_{k-1}(x)*u+w, main calls f_N', sizes=(100, 250, 500, 1000, 1500))
def _(n):
    decl = "float f0(float x) { return x; }\n" + "".join(
        "float f%d(float x) { return f%d(x)*u+w; }\n" % (i, i - 1) for i in range(1, n + 1))
    return main_prog("", 'f%d(a)' % n, decl=decl)


@S('st_fchain_multi', 'f_k(x) { float t = f_{k-1}(x)*u; float s = t+w; return s*s; }', sizes=(100, 250, 500, 1000, 1500))
def _(n):
    decl = "float f0(float x) { return x; }\n" + "".join(
        "float f%d(float x) { float t = f%d(x)*u; float s = t+w; return s*b; }\n" % (i, i - 1) for i in range(1, n + 1))
    return main_prog("", 'f%d(a)' % n, decl=decl)


@S('st_call_nested', 'f(f(...a)) with f(x) = x*u+w')
def _(n): return main_prog("    float r = %s;\n" % nest('f(X)', 'a', n), decl="float f(float x) { return x*u+w; }\n")


@S('st_call_nested_multi', 'f(f(...a)) with f(x) { float t = x*u; float s = t+w; return s*b; }')
def _(n): return main_prog("    float r = %s;\n" % nest('f(X)', 'a', n),
                           decl="float f(float x) { float t = x*u; float s = t+w; return s*b; }\n")


@S('st_call_twice', 'f(f(...a)) with f(x) = g(x)+g(x), g(x) = x*u+w')
def _(n): return main_prog("    float r = %s;\n" % nest('f(X)', 'a', n),
                           decl="float g(float x) { return x*u+w; }\nfloat f(float x) { return g(x)+g(x); }\n")


@S('st_call_once_ref', 'f(f(...a)) with f(x) = g(x)*b, g(x) = x*u+w (same as st_call_twice, one use)')
def _(n): return main_prog("    float r = %s;\n" % nest('f(X)', 'a', n),
                           decl="float g(float x) { return x*u+w; }\nfloat f(float x) { return g(x)*b; }\n")


@S('st_chain_in_func', 'st_chain_local inside a function called from main')
def _(n):
    body = chain(n, start='x').replace('    float h0 = x;\n', '    float h0 = x;\n')
    decl = "float f(float x) {\n" + body + "    return h%d;\n}\n" % n
    return main_prog("", 'f(a)', decl=decl)


@S('st_sum_in_func', 'a sum of N terms inside a function called from main')
def _(n): return main_prog("", 'f(a)', decl="float f(float x) { return x" + "+b" * n + "; }\n")


@S('st_umulExtended', 'umulExtended(h_{i-1}, ub, msb, h_i); (void, chained through the out argument)')
def _(n):
    body = "    uint msb;\n    uint h0 = ua;\n" + "".join(
        "    uint h%d; umulExtended(h%d, ub, msb, h%d);\n" % (i, i - 1, i) for i in range(1, n + 1))
    return main_prog(body, 'float(h%d)' % n)


@S('st_imulExtended', 'imulExtended(h_{i-1}, ib, msb, h_i); (void, chained through the out argument)')
def _(n):
    body = "    int msb;\n    int h0 = ia;\n" + "".join(
        "    int h%d; imulExtended(h%d, ib, msb, h%d);\n" % (i, i - 1, i) for i in range(1, n + 1))
    return main_prog(body, 'float(h%d)' % n)


@S('st_if_nested', 'if (a > u) { if (...) { r = r*u+w; } }')
def _(n): return main_prog("    float r = a;\n" + "    if (a > u) {\n" * n + "    r = r*u+w;\n" + "    }\n" * n)


@S('st_ifelse_nested_then', 'if (c) { if (c) {...} else r+=w; } else r+=w;')
def _(n): return main_prog("    float r = a;\n" + "    if (a > u) {\n" * n + "    r = r*u+w;\n" + "    } else r += w;\n" * n)


@S('st_elseif_chain', 'if (c) r+=w; else if (c) r+=w; else if ... (nested through else)')
def _(n): return main_prog("    float r = a;\n" + "".join("    if (r > %d.0) r += w; else\n" % i for i in range(n)) + "    r = r*u;\n")


@S('st_for_nested', 'for (int i_k = 0; i_k < ib; ++i_k) { nested } (trip count not constant)', sizes=(4, 8, 12, 14, 16, 18, 20, 22))
def _(n): return main_prog("    float r = a;\n" + "".join("    for (int i%d = 0; i%d < ib; ++i%d) {\n" % (i, i, i) for i in range(n))
                           + "    r = r*u+w;\n" + "    }\n" * n)


@S('st_while_nested', 'while (r < u) { nested }', sizes=(4, 8, 12, 14, 16, 18, 20, 22))
def _(n): return main_prog("    float r = a;\n" + "    while (r < u) {\n" * n + "    r = r*u+w;\n" + "    }\n" * n)


@S('st_dowhile_nested', 'do { nested } while (r < u);', sizes=(4, 8, 12, 14, 16, 18, 20, 22))
def _(n): return main_prog("    float r = a;\n" + "    do {\n" * n + "    r = r*u+w;\n" + "    } while (r < u);\n" * n)


@S('st_switch_nested', 'switch (ia) { case 0: nested; break; default: r += w; }', sizes=(4, 8, 12, 14, 16, 18, 20, 22))
def _(n): return main_prog("    float r = a;\n" + "    switch (ia) { case 0:\n" * n + "    r = r*u+w;\n"
                           + "    break; default: r += w; }\n" * n)


@S('st_discard_seq', 'float h_i = h_{i-1}*u+w; if (h_i > u) discard; (sequential)')
def _(n): return main_prog("    float h0 = a;\n" + "".join(
    "    float h%d = h%d*u+w; if (h%d > u) discard;\n" % (i, i - 1, i) for i in range(1, n + 1)), 'h%d' % n)


@S('st_discard_nested', 'if (c) discard; else { nested }')
def _(n): return main_prog("    float r = a;\n" + "".join("    if (r > %d.0) discard; else {\n" % i for i in range(n))
                           + "    r = r*u;\n" + "    }\n" * n)


@S('st_return_seq_func', 'float f(float x) { if (x > u) return x; x = x*u+w; ... } (sequential early returns)')
def _(n):
    decl = "float f(float x) {\n" + "    if (x > u) return x; x = x*u+w;\n" * n + "    return x;\n}\n"
    return main_prog("", 'f(a)', decl=decl)


@S('st_return_seq_main', 'in main: if (r > u) { gl_FragColor = v; return; } r = r*u+w; (sequential)')
def _(n): return main_prog("    float r = a;\n" + "    if (r > u) { gl_FragColor = v; return; } r = r*u+w;\n" * n)


@S('st_return_nested_func', 'float f(float x) { if (x > u) { if (...) { return x; } } return x; } (returns inside nested ifs)')
def _(n):
    decl = "float f(float x) {\n" + "".join("    if (x > %d.0) { x = x*u+w;\n" % i for i in range(n)) + \
        "    return x;\n" + "    }\n" * n + "    return x*b;\n}\n"
    return main_prog("", 'f(a)', decl=decl)


@S('st_block_nested', '{ { { r = r*u+w; } } } (bare compound statements)')
def _(n): return main_prog("    float r = a;\n" + "    {\n" * n + "    r = r*u+w;\n" + "    }\n" * n)


# loops with a constant trip count: the trip count is the variable
def L(name, note):
    def deco(f):
        add(name, 'loop', lambda n: ('frag', f(n), None), 'trip', note, sizes=(4, 16, 32, 33, 64, 100))
        return f
    return deco


@L('loop_trip_assign', 'for (int i = 0; i < T; ++i) r = r*u+w;  (N = trip count T)')
def _(t): return main_prog("    float r = a;\n    for (int i = 0; i < %d; ++i) { r = r*u+w; }\n" % t)


@L('loop_trip_tmp', 'for (int i = 0; i < T; ++i) { float t = r*u+w; r = t; }  (N = trip count T)')
def _(t): return main_prog("    float r = a;\n    for (int i = 0; i < %d; ++i) { float t = r*u+w; r = t; }\n" % t)


@L('loop_trip_chain2', 'for (i < T) { float t = r*u+w; float s = t*u+w; r = s; }  (N = trip count T)')
def _(t): return main_prog("    float r = a;\n    for (int i = 0; i < %d; ++i) { float t = r*u+w; float s = t*u+w; r = s; }\n" % t)


@L('loop_trip_chain8', 'for (i < T) { float h1 = r*u+w; ... float h8 = h7*u+w; r = h8; }  (N = trip count T)')
def _(t):
    body = chain(8, start='r').replace('    ', '        ')
    return main_prog("    float r = a;\n    for (int i = 0; i < %d; ++i) {\n%s        r = h8;\n    }\n" % (t, body))


# a chain of N statements inside a loop of a constant trip count T (N is the variable)
for trip in (1, 4, 32, 33, 100):
    def gen(n, trip=trip):
        body = chain(n, start='r').replace('    ', '        ')
        return main_prog("    float r = a;\n    for (int i = 0; i < %d; ++i) {\n%s        r = h%d;\n    }\n" % (trip, body, n))
    add('loop_chain_T%d' % trip, 'loop', lambda n, g=gen: ('frag', g(n), None), 'stmt',
        'chain of N statements in a loop of trip count %d' % trip, sizes=(100, 300, 600))


def gen_loop_var(n):
    body = chain(n, start='r').replace('    ', '        ')
    return main_prog("    float r = a;\n    for (int i = 0; i < ib; ++i) {\n%s        r = h%d;\n    }\n" % (body, n))


add('loop_chain_Tvar', 'loop', lambda n: ('frag', gen_loop_var(n), None), 'stmt',
    'chain of N statements in a loop of trip count ib (uniform)')

# ---------------------------------------------------------------- calls the front end folds
# Built-in functions of constants: the front end's tree holds one constant, the driver's parser the
# calls as written (OSGShaderTokenWeight's depth as written weighs them).
# name, type, template, the calls and fields a level holds as written
FOLDED = [
    ('sin', 'float', 'sin(X)', 1), ('atan2_x', 'float', 'atan(2.0, X)', 1), ('atan2_y', 'float', 'atan(X, 2.0)', 1),
    ('clamp', 'float', 'clamp(X, 0.0, 1.0)', 1), ('pow', 'float', 'pow(X, 1.0)', 1), ('step', 'float', 'step(0.5, X)', 1),
    ('distance', 'float', 'distance(X, 1.0)', 1), ('vec4', 'float', 'vec4(X, 1.0, 1.0, 1.0).x', 2),
    ('float', 'float', 'float(X)', 1), ('abs', 'float', 'abs(X)', 1),
]
for name, t, tmpl, written in FOLDED:
    expr('fold_' + name, 'folded', t, tmpl, '1', seed='1.0')
    FORMS['fold_' + name]['written'] = written


# ---------------------------------------------------------------- terms that are expressions
# A chain of + or * whose other operand is itself an expression (a product, a call, an element),
# against op_add and op_mul, whose other operand is a bare name.
TERM_DECL = 'uniform float farr[4];\n'
TERMS = [
    ('add_mul', 'float', 'X+a*b'), ('add_mul_2', 'float', 'a*b+(X)'), ('add_sin', 'float', 'X+sin(a)'),
    ('add_index', 'float', 'X+farr[ia]'), ('add_sum', 'float', 'X+(a+b)'), ('add_deep', 'float', 'X+a*b*u*w'),
    ('add_neg', 'float', 'X+(-a)'), ('add_swizzle', 'float', 'X+v.x'),
    ('mul_add', 'float', 'X*(a+b)'), ('mul_sin', 'float', 'X*sin(a)'), ('mul_index', 'float', 'X*farr[ia]'),
    ('vadd_mul', 'vec4', 'X+v2*v3'), ('vmul_add', 'vec4', 'X*(v2+v3)'), ('vmulscalar_add', 'vec4', 'X*(a+b)'),
    ('iadd_mul', 'int', 'X+ia*ib'),
    ('sub_mul', 'float', 'X-a*b'), ('div_add', 'float', 'X/(a+b)'), ('mod_add', 'int', 'X%(ia+ib)'),
    ('shl_add', 'int', 'X<<(ia+ib)'), ('and_or', 'bool', 'X&&(bc||bd)'), ('lt_mul', 'float', 'float(X<a*b)'),
    ('ior_add', 'int', 'X|(ia+ib)'), ('ixor_mul', 'int', 'X^(ia*ib)'), ('iand_add', 'int', 'X&(ia+ib)'),
    ('matmat_add', 'mat4', 'X*(m4+m4b)'), ('matscalar_add', 'mat4', 'X*(a+b)'), ('matvec_add', 'vec4', '(m4+m4b)*(X)'),
    ('vecmat_add', 'vec4', 'X*(m4+m4b)'), ('dadd_mul', 'double', 'X+da*db'), ('eq_mul', 'bool', 'X==(a*b>u)'),
]
for name, t, tmpl in TERMS:
    expr('term_' + name, 'term', t, tmpl, '1', decl=TERM_DECL)


def add_term_chain(name, note, term):
    """float h_i = h_{i-1} + <term>; the term grafted from a variable written once."""
    def gen(n):
        body = "    float h0 = a;\n" + "".join(
            "    float t%d = %s;\n    float h%d = h%d+t%d;\n" % (i, term, i, i - 1, i) for i in range(1, n + 1))
        return 'frag', main_prog(body, 'h%d' % n), None
    add(name, 'term', gen, 'stmt', note)


add_term_chain('term_chain_grafted', 'float t_i = a*b; float h_i = h_{i-1}+t_i;', 'a*b')


# ---------------------------------------------------------------- declared sizes
# N is the components a declaration holds (its scalars: a vec4 four, a mat4 sixteen, a struct its
# members'); the driver's memory and processor time grow with them, its stack does not.
DECL_HEAD = "#version 450 compatibility\nuniform float u, w;\nuniform int k;\n"
DECL_SIZES = (256, 1024, 4096, 16384, 65536, 262144, 1048576)


def D(name, note, sizes=DECL_SIZES):
    def deco(f):
        add(name, 'declaration', lambda n: ('frag', f(n), None), 'elements', note, sizes)
        return f
    return deco


def decl_prog(decl, body):
    return DECL_HEAD + decl + "void main() {\n" + body + "}\n"


@D('decl_local', 'float c[N]; c[int(u)] = 1.0; reads c[0]')
def _(n): return decl_prog('', "    float c[%d];\n    c[int(u)] = 1.0;\n    gl_FragColor = vec4(c[0]);\n" % n)


@D('decl_local_read', 'float c[N]; c[0] = u; reads c[k]')
def _(n): return decl_prog('', "    float c[%d];\n    c[0] = u;\n    gl_FragColor = vec4(c[k]);\n" % n)


@D('decl_local_const', 'float c[N]; constant indices only')
def _(n): return decl_prog('', "    float c[%d];\n    c[0] = u; c[1] = w;\n    gl_FragColor = vec4(c[0] + c[1]);\n" % n)


@D('decl_local_unused', 'float c[N]; never used')
def _(n): return decl_prog('', "    float c[%d];\n    gl_FragColor = vec4(u);\n" % n)


@D('decl_local_vec4', 'vec4 c[N/4]; c[k] = vec4(u); reads c[0]')
def _(n): return decl_prog('', "    vec4 c[%d];\n    c[k] = vec4(u);\n    gl_FragColor = c[0];\n" % max(1, n // 4))


@D('decl_local_mat4', 'mat4 c[N/16]; c[k] = mat4(u); reads c[0][0]')
def _(n): return decl_prog('', "    mat4 c[%d];\n    c[k] = mat4(u);\n    gl_FragColor = c[0][0];\n" % max(1, n // 16))


@D('decl_local_aoa', 'float c[N/4][4]; c[k][k] = 1.0; reads c[0][0]')
def _(n): return decl_prog('', "    float c[%d][4];\n    c[k][k] = 1.0;\n    gl_FragColor = vec4(c[0][0]);\n" % max(1, n // 4))


@D('decl_local_struct', 'struct B { float f[N]; } b; b.f[k] = 1.0; reads b.f[0]')
def _(n): return decl_prog("struct B { float f[%d]; };\n" % n,
                           "    B b;\n    b.f[k] = 1.0;\n    gl_FragColor = vec4(b.f[0]);\n")


@D('decl_local_structs', 'struct P { vec4 a; mat4 m; } p[N/20]; p[k].a = vec4(u); reads p[0].a')
def _(n): return decl_prog("struct P { vec4 a; mat4 m; };\n",
                           "    P p[%d];\n    p[k].a = vec4(u);\n    gl_FragColor = p[0].a;\n" % max(1, n // 20))


@D('decl_const', 'const float c[N] = float[N](0.0, 1.0, ...); reads c[k]')
def _(n): return decl_prog("const float kc[%d] = float[%d](%s);\n" % (n, n, ", ".join("%d.0" % (i % 10) for i in range(n))),
                           "    gl_FragColor = vec4(kc[k]);\n")


@D('decl_global', 'float g[N] at global scope; g[int(u)] = 1.0; reads g[0]')
def _(n): return decl_prog("float g[%d];\n" % n, "    g[int(u)] = 1.0;\n    gl_FragColor = vec4(g[0]);\n")


@D('decl_param', 'float f(float x[N]) { return x[k]; } called with a local array')
def _(n): return decl_prog("float f(float x[%d]) { return x[k]; }\n" % n,
                           "    float c[%d];\n    c[0] = u;\n    gl_FragColor = vec4(f(c));\n" % n)


@D('decl_uniform', 'uniform float ua[N]; reads ua[k]')
def _(n): return decl_prog("uniform float ua[%d];\n" % n, "    gl_FragColor = vec4(ua[k]);\n")


@D('decl_uniform_const', 'uniform float ua[N]; reads ua[0]')
def _(n): return decl_prog("uniform float ua[%d];\n" % n, "    gl_FragColor = vec4(ua[0]);\n")


@D('decl_uniform_mat4', 'uniform mat4 um[N/16]; reads um[k][0]')
def _(n): return decl_prog("uniform mat4 um[%d];\n" % max(1, n // 16), "    gl_FragColor = um[k][0];\n")


@D('decl_uniform_block', 'uniform U { vec4 x[N/4]; }; reads x[k]')
def _(n): return decl_prog("uniform U { vec4 x[%d]; };\n" % max(1, n // 4), "    gl_FragColor = x[k];\n")


@D('decl_buffer', 'buffer B { float x[N]; }; reads x[k]')
def _(n): return decl_prog("layout(std430) buffer B { float x[%d]; };\n" % n, "    gl_FragColor = vec4(x[k]);\n")


def gen_accesses(n):
    body = "    float c[1024];\n" + "".join("    c[int(u) + %d] = %d.0;\n" % (i, i) for i in range(n)) + \
        "    gl_FragColor = vec4(c[0]);\n"
    return 'frag', decl_prog('', body), None


add('decl_local_accesses', 'declaration', gen_accesses, 'accesses',
    'float c[1024]; N writes c[int(u) + i] = i (N the accesses, not the elements)', (1, 4, 16, 64, 256))


# ---------------------------------------------------------------- versions and stages
SUM = lambda n: "    float r = a" + "+b" * n + ";\n"
for ver in ('110', '120', '130', '330 compatibility', '450 compatibility'):
    tag = ver.split()[0]
    add('ver%s_sum' % tag, 'version', lambda n, ver=ver: ('frag', main_prog(SUM(n), head=head_old(ver)), None),
        '1', 'a+b+b+... #version ' + ver)
    add('ver%s_chain' % tag, 'version',
        lambda n, ver=ver: ('frag', main_prog(chain(n), 'h%d' % n, head=head_old(ver)), None),
        'stmt', 'chain of statements, #version ' + ver)

VERT = lambda body, n: head_old('450 compatibility') + "void main() {\n" + body + "    gl_Position = gl_Vertex * r;\n}\n"
add('vert_sum', 'stage', lambda n: ('vert', VERT(SUM(n), n), None), '1', 'vertex stage, #version 450 compatibility')
add('vert_chain', 'stage', lambda n: ('vert', VERT(chain(n) + "    float r = h%d;\n" % n, n), None), 'stmt',
    'vertex stage, #version 450 compatibility')
GEOM = lambda body: ("#version 150\nlayout(points) in;\nlayout(points, max_vertices = 1) out;\n"
                     "uniform float a;\nuniform float b;\nuniform float u;\nuniform float w;\n"
                     "void main() {\n" + body + "    gl_Position = gl_in[0].gl_Position * r;\n    EmitVertex();\n}\n")
GEOM_VS = "#version 150\nin vec4 p;\nvoid main() { gl_Position = p; }\n"
add('geom_sum', 'stage', lambda n: ('geom', GEOM(SUM(n)), GEOM_VS), '1', 'geometry stage, #version 150')
add('geom_chain', 'stage', lambda n: ('geom', GEOM(chain(n) + "    float r = h%d;\n" % n), GEOM_VS), 'stmt',
    'geometry stage, #version 150')
add('frag_sum', 'stage', lambda n: ('frag', main_prog(SUM(n)), None), '1', 'fragment stage, #version 450 compatibility')


def generate(name, n):
    return FORMS[name]['gen'](n)


if __name__ == '__main__':
    if len(sys.argv) >= 2 and sys.argv[1] == 'list':
        print("\n".join(ORDER))
    elif len(sys.argv) >= 4 and sys.argv[1] == 'gen':
        stage, src, vsrc = generate(sys.argv[2], int(sys.argv[3]))
        if len(sys.argv) > 4:
            import os
            base = os.path.join(sys.argv[4], sys.argv[2])
            open(base + '.' + stage, 'w').write(src)
            if vsrc:
                open(base + '.vert', 'w').write(vsrc)
        else:
            sys.stdout.write(src)
    else:
        sys.exit(__doc__)
