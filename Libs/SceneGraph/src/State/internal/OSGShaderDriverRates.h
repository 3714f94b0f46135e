// The driver's rates: what its compiler (Mesa 22.3, llvmpipe) was measured to take for each form
// of a program, in one table that bench/shaderweight/forms/rates.py prints whole from what run.py
// measured: the stack per level of each form of an expression's tree and of statements' nesting,
// read from the pages of the stack it ran on with forms nested thousands of levels deep; the
// memory and processor time per component that a declaration makes it hold and lower, through
// the program's first draw. The weigher takes every rate doubled, for other builds and versions of
// the driver: the weight of a program lies within twice what this driver needs.
#pragma once

#include <glslang/Include/intermediate.h>

#include <cstdint>

namespace OSG
{

namespace ShaderDriverRates
{

// The forms that no operator of the front end's trees (glslang::TOperator) tells.
enum class Form
{
    // +, * (of scalars, of vectors, a vector by a scalar), one operand a name, a constant or a
    // part of one (a component, a field, an element at a constant index); a constant index; a
    // field.
    BareTerms = -100,
    // An operation both of whose operands are expressions: the driver takes more for it.
    ExpressionTerms,
    Selection, // c ? a : b
    UnaryPlus, // +a, which the front end drops
    // A call of a built-in function or a constructor of constants, which the front end folds and
    // the driver's parser holds as written.
    FoldedCall,
    // An if, loop or switch around a statement; a block of its own; what follows a return, break
    // or continue, which the driver puts under a condition.
    Block,
    BareBlock,
    JumpNesting,
    // A constructor or an operation without a row (and a call of a function that the tokens
    // cannot tell, or that the driver does not inline): the most of the constructors' rows, the
    // most of the operators'.
    AnyConstructor,
    AnyOperation,
    // Per component (a scalar: a vec4 holds four, a mat4 sixteen) of an array the program writes
    // (a local or global one, a parameter, a constant): at the first draw the driver lowers every
    // array indexed by a value it cannot tell into code over all its elements.
    TemporaryComponentBytes,
    TemporaryComponentMicroseconds,
    // Per component of an array of uniforms outside blocks: what the driver's link takes, also for
    // one past its limits, which it then refuses (blocks and buffers take nothing by their size).
    OtherComponentBytes,
    OtherComponentMicroseconds
};

// A row's form: an operator or a Form.
struct FormKey
{
    constexpr FormKey(glslang::TOperator op) : value(int(op)) {}
    constexpr FormKey(Form form) : value(int(form)) {}

    int value;
};

struct Rate
{
    FormKey       form;
    std::uint32_t measured; // bytes of stack per level, or as the form's name says
};

// Each row with the form it was measured on (bench/shaderweight/forms/forms.py).
inline constexpr Rate Measured[] = {
    {glslang::EOpIMulExtended, 1618},             // st_imulExtended
    {glslang::EOpUMulExtended, 1618},             // st_umulExtended
    {glslang::EOpAtan, 1585},                     // fn_atan2_x
    {glslang::EOpClamp, 1410},                    // fn_clamp_lo
    {glslang::EOpDistance, 1408},                 // fn_distance_x
    {glslang::EOpStep, 1408},                     // fn_step_edge
    {glslang::EOpConvBoolToFloat, 1057},          // fn_isinf
    {glslang::EOpIsInf, 1057},                    // fn_isinf
    {glslang::EOpRefract, 1008},                  // fn_refract_n
    {glslang::EOpBitfieldExtract, 912},           // fn_bitfieldExtract_bits
    {glslang::EOpBitfieldInsert, 912},            // fn_bitfieldInsert_bits
    {glslang::EOpGreaterThan, 809},               // fn_greaterThan
    {glslang::EOpGreaterThanEqual, 809},          // fn_greaterThanEqual
    {glslang::EOpLessThan, 809},                  // fn_lessThan
    {glslang::EOpLessThanEqual, 809},             // fn_lessThanEqual
    {glslang::EOpVectorEqual, 809},               // fn_equal
    {glslang::EOpVectorNotEqual, 809},            // fn_notEqual
    {glslang::EOpBitCount, 705},                  // fn_bitCount
    {glslang::EOpBitFieldReverse, 705},           // fn_bitfieldReverse
    {glslang::EOpCeil, 705},                      // fn_ceil
    {glslang::EOpCos, 705},                       // fn_cos
    {glslang::EOpDPdx, 705},                      // fn_dFdx
    {glslang::EOpDPdxCoarse, 705},                // fn_dFdxCoarse
    {glslang::EOpDPdxFine, 705},                  // fn_dFdxFine
    {glslang::EOpDPdy, 705},                      // fn_dFdy
    {glslang::EOpDPdyCoarse, 705},                // fn_dFdyCoarse
    {glslang::EOpDPdyFine, 705},                  // fn_dFdyFine
    {glslang::EOpDiv, 705},                       // op_ddiv
    {glslang::EOpEqual, 705},                     // op_beq
    {glslang::EOpExp, 705},                       // fn_exp
    {glslang::EOpExp2, 705},                      // fn_exp2
    {glslang::EOpFindLSB, 705},                   // fn_findLSB
    {glslang::EOpFindMSB, 705},                   // fn_findMSB
    {glslang::EOpFloor, 705},                     // fn_floor
    {glslang::EOpFma, 705},                       // fn_fma_a
    {glslang::EOpFract, 705},                     // fn_fract
    {glslang::EOpInverseSqrt, 705},               // fn_inversesqrt
    {glslang::EOpLeftShift, 705},                 // op_ishl
    {glslang::EOpLog, 705},                       // fn_log
    {glslang::EOpLog2, 705},                      // fn_log2
    {glslang::EOpLogicalNot, 705},                // op_not
    {glslang::EOpMix, 705},                       // fn_mix_a
    {glslang::EOpMod, 705},                       // fn_dmod
    {glslang::EOpNormalize, 705},                 // fn_normalize
    {glslang::EOpNotEqual, 705},                  // op_bne
    {glslang::EOpPow, 705},                       // fn_pow_x
    {glslang::EOpRightShift, 705},                // op_ishr
    {glslang::EOpRound, 705},                     // fn_round
    {glslang::EOpRoundEven, 705},                 // fn_roundEven
    {glslang::EOpSign, 705},                      // fn_isign
    {glslang::EOpSin, 705},                       // fn_sin
    {glslang::EOpSqrt, 705},                      // fn_dsqrt
    {glslang::EOpSub, 705},                       // op_isub_2
    {glslang::EOpSubBorrow, 705},                 // fn_usubBorrow
    {glslang::EOpTrunc, 705},                     // fn_trunc
    {glslang::EOpVectorLogicalNot, 705},          // fn_vnot
    {glslang::EOpConvFloatToInt, 704},            // op_implicit_int_to_float_2
    {glslang::EOpConvIntToFloat, 704},            // op_implicit_int_to_float_2
    {glslang::EOpConvIntToUint, 704},             // fn_ufindMSB
    {glslang::EOpDot, 704},                       // fn_vdot
    {glslang::EOpFloatBitsToInt, 704},            // fn_floatBitsToInt
    {glslang::EOpFloatBitsToUint, 704},           // fn_floatBitsToUint
    {glslang::EOpIntBitsToFloat, 704},            // fn_floatBitsToInt
    {glslang::EOpUintBitsToFloat, 704},           // fn_floatBitsToUint
    {glslang::EOpConstructStruct, 609},           // op_struct_field
    {glslang::EOpAcos, 577},                      // fn_acos
    {glslang::EOpConstructFloat, 561},            // op_index_const_array
    {glslang::EOpLogicalAnd, 544},                // op_and
    {glslang::EOpLogicalOr, 544},                 // op_or
    {glslang::EOpLogicalXor, 544},                // op_xor
    {glslang::EOpInterpolateAtSample, 540},       // fn_interpolateAtSample_s
    {glslang::EOpMatrixInverse, 533},             // fn_inverse3
    {glslang::EOpAbs, 530},                       // fn_abs
    {glslang::EOpAcosh, 530},                     // fn_acosh
    {glslang::EOpAddCarry, 530},                  // fn_uaddCarry
    {glslang::EOpAsin, 530},                      // fn_asin
    {glslang::EOpAsinh, 530},                     // fn_asinh
    {glslang::EOpAtanh, 530},                     // fn_atanh
    {glslang::EOpCosh, 530},                      // fn_cosh
    {glslang::EOpCross, 530},                     // fn_cross_x
    {glslang::EOpDegrees, 530},                   // fn_degrees
    {glslang::EOpFaceForward, 530},               // fn_faceforward_i
    {glslang::EOpFrexp, 530},                     // fn_frexp
    {glslang::EOpFwidth, 530},                    // fn_fwidth
    {glslang::EOpFwidthCoarse, 530},              // fn_fwidthCoarse
    {glslang::EOpFwidthFine, 530},                // fn_fwidthFine
    {glslang::EOpLdexp, 530},                     // fn_ldexp_x
    {glslang::EOpLength, 530},                    // fn_length
    {glslang::EOpMax, 530},                       // fn_imax
    {glslang::EOpMin, 530},                       // fn_imin
    {glslang::EOpModf, 530},                      // fn_modf
    {glslang::EOpMul, 530},                       // fn_matrixCompMult_x
    {glslang::EOpNoise, 530},                     // fn_noise1
    {glslang::EOpRadians, 530},                   // fn_radians
    {glslang::EOpReflect, 530},                   // fn_reflect_i
    {glslang::EOpSinh, 530},                      // fn_sinh
    {glslang::EOpSmoothStep, 530},                // fn_smoothstep_e0
    {glslang::EOpTan, 530},                       // fn_tan
    {glslang::EOpTanh, 530},                      // fn_tanh
    {glslang::EOpTexture, 530},                   // fn_textureCubeArray_c
    {glslang::EOpTextureProj, 530},               // fn_compat_shadow2DProj
    {glslang::EOpTextureQueryLod, 530},           // fn_textureQueryLod_c
    {glslang::EOpVectorSwizzle, 530},             // op_swizzle
    {glslang::EOpPackDouble2x32, 529},            // fn_packDouble2x32
    {glslang::EOpPackHalf2x16, 529},              // fn_packHalf2x16
    {glslang::EOpTextureFetch, 529},              // fn_texelFetch_c
    {glslang::EOpTextureFetchOffset, 529},        // fn_texelFetchOffset_c
    {glslang::EOpTextureGatherOffset, 529},       // fn_textureGatherOffset_c
    {glslang::EOpTextureGatherOffsets, 529},      // fn_textureGatherOffsets_c
    {glslang::EOpTextureGradOffset, 529},         // fn_textureGradOffset_c
    {glslang::EOpTextureLodOffset, 529},          // fn_textureLodOffset_c
    {glslang::EOpTextureOffset, 529},             // fn_textureOffset_c
    {glslang::EOpTextureProjGradOffset, 529},     // fn_textureProjGradOffset_c
    {glslang::EOpTextureProjLodOffset, 529},      // fn_textureProjLodOffset_c
    {glslang::EOpTextureProjOffset, 529},         // fn_textureProjOffset_c
    {glslang::EOpTranspose, 529},                 // fn_transpose
    {glslang::EOpUnpackDouble2x32, 529},          // fn_packDouble2x32
    {glslang::EOpUnpackHalf2x16, 529},            // fn_packHalf2x16
    {glslang::EOpAtomicAdd, 528},                 // fn_atomicAdd_data
    {glslang::EOpAtomicAnd, 528},                 // fn_atomicAnd_data
    {glslang::EOpAtomicCompSwap, 528},            // fn_atomicCompSwap_data
    {glslang::EOpAtomicExchange, 528},            // fn_atomicExchange_data
    {glslang::EOpAtomicMax, 528},                 // fn_atomicMax_data
    {glslang::EOpAtomicMin, 528},                 // fn_atomicMin_data
    {glslang::EOpAtomicOr, 528},                  // fn_atomicOr_data
    {glslang::EOpAtomicXor, 528},                 // fn_atomicXor_data
    {glslang::EOpImageAtomicAdd, 528},            // fn_imageAtomicAdd_data
    {glslang::EOpImageAtomicCompSwap, 528},       // fn_imageAtomicCompSwap_data
    {glslang::EOpImageAtomicExchange, 528},       // fn_imageAtomicExchange_data
    {glslang::EOpInterpolateAtOffset, 528},       // fn_interpolateAtOffset_o
    {glslang::EOpPackSnorm2x16, 528},             // fn_packSnorm2x16
    {glslang::EOpPackSnorm4x8, 528},              // fn_packSnorm4x8
    {glslang::EOpPackUnorm2x16, 528},             // fn_packUnorm2x16
    {glslang::EOpPackUnorm4x8, 528},              // fn_packUnorm4x8
    {glslang::EOpTextureGather, 528},             // fn_textureGather_c
    {glslang::EOpTextureGrad, 528},               // fn_textureGrad_c
    {glslang::EOpTextureLod, 528},                // fn_compat_texture2DLod
    {glslang::EOpTextureProjGrad, 528},           // fn_textureProjGrad_c
    {glslang::EOpTextureProjLod, 528},            // fn_textureProjLod_c
    {glslang::EOpTextureQuerySize, 528},          // fn_textureSize_lod
    {glslang::EOpUnpackSnorm2x16, 528},           // fn_packSnorm2x16
    {glslang::EOpUnpackSnorm4x8, 528},            // fn_packSnorm4x8
    {glslang::EOpUnpackUnorm2x16, 528},           // fn_packUnorm2x16
    {glslang::EOpUnpackUnorm4x8, 528},            // fn_packUnorm4x8
    {glslang::EOpImageLoad, 502},                 // fn_imageLoad_c
    {glslang::EOpAll, 489},                       // fn_all
    {glslang::EOpAny, 489},                       // fn_any
    {glslang::EOpConstructBVec4, 489},            // fn_all
    {glslang::EOpConstructIVec2, 489},            // fn_imageAtomicAdd_c
    {glslang::EOpConstructMat2x2, 489},           // fn_determinant2
    {glslang::EOpConstructMat3x3, 489},           // fn_determinant3
    {glslang::EOpConstructVec3, 489},             // fn_texture1DShadow_c
    {glslang::EOpConstructVec4, 489},             // fn_textureCubeShadow_c
    {glslang::EOpDeterminant, 489},               // fn_determinant2
    {glslang::EOpIsNan, 489},                     // fn_isnan
    {glslang::EOpConstructMat4x4, 488},           // fn_determinant4
    {glslang::EOpAnd, 480},                       // fn_buffer_index
    {glslang::EOpIndexIndirect, 480},             // fn_buffer_index
    {glslang::EOpOuterProduct, 480},              // fn_outerProduct_c
    {glslang::EOpAssign, 470},                    // loop_chain_T1
    {glslang::EOpConstructVec2, 441},             // op_index_const_vector
    {glslang::EOpComma, 433},                     // op_comma_2
    {glslang::EOpPostDecrement, 433},             // op_postdec
    {glslang::EOpPostIncrement, 433},             // op_postinc
    {glslang::EOpPreDecrement, 433},              // op_predec
    {glslang::EOpPreIncrement, 433},              // op_preinc
    {glslang::EOpAddAssign, 431},                 // op_assignadd_expr
    {glslang::EOpAndAssign, 431},                 // op_assignand_expr
    {glslang::EOpBitwiseNot, 431},                // op_inot
    {glslang::EOpDivAssign, 431},                 // op_assigndiv_expr
    {glslang::EOpExclusiveOr, 431},               // op_ixor
    {glslang::EOpExclusiveOrAssign, 431},         // op_assignxor_expr
    {glslang::EOpInclusiveOr, 431},               // op_ior
    {glslang::EOpInclusiveOrAssign, 431},         // op_assignor_expr
    {glslang::EOpLeftShiftAssign, 431},           // op_assignshl_expr
    {glslang::EOpMatrixTimesMatrix, 431},         // op_mat2mat
    {glslang::EOpMatrixTimesScalar, 431},         // op_matscalar
    {glslang::EOpMatrixTimesVector, 431},         // op_mat3vec_2
    {glslang::EOpModAssign, 431},                 // op_assignmod_expr
    {glslang::EOpMulAssign, 431},                 // op_assignmul_expr
    {glslang::EOpNegative, 431},                  // op_dneg
    {glslang::EOpRightShiftAssign, 431},          // op_assignshr_expr
    {glslang::EOpSubAssign, 431},                 // op_assignsub_expr
    {glslang::EOpVectorTimesMatrix, 431},         // op_vecmat
    {Form::BareTerms, 431},                       // frag_sum
    {Form::ExpressionTerms, 705},                 // op_muladd
    {Form::Selection, 689},                       // op_ternary_2
    {Form::UnaryPlus, 431},                       // op_plus
    {Form::FoldedCall, 530},                      // fold_abs
    {Form::Block, 697},                           // st_return_nested_func
    {Form::BareBlock, 39},                        // st_block_nested
    {Form::JumpNesting, 689},                     // st_return_seq_main
    {Form::AnyConstructor, 609},                  // op_struct_field
    {Form::AnyOperation, 1618},                   // st_umulExtended
    {Form::TemporaryComponentBytes, 34778},       // decl_local_aoa
    {Form::TemporaryComponentMicroseconds, 2365}, // decl_local_mat4
    {Form::OtherComponentBytes, 104},             // decl_uniform
    {Form::OtherComponentMicroseconds, 1},        // decl_uniform
};

// The weight of `form`: its measured rate, doubled; 0 for a form without a row.
constexpr std::uint64_t weightOf(FormKey form)
{
    for(const Rate& r : Measured)
    {
        if(r.form.value == form.value)
            return 2 * std::uint64_t(r.measured);
    }
    return 0;
}

// A form without a row would weigh nothing: every form has one.
constexpr bool everyFormHasARow()
{
    for(int form = int(Form::BareTerms); form <= int(Form::OtherComponentMicroseconds); ++form)
    {
        if(weightOf(Form(form)) == 0)
            return false;
    }
    return true;
}
static_assert(everyFormHasARow(), "a form of the weighers has no measured rate");

} // namespace ShaderDriverRates

} // namespace OSG
