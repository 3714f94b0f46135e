// Blending with separate colour and alpha equations: everything the blend chunk does
// (colour and alpha factors, equation, constant colour, alpha test) plus alphaEquation,
// the equation of the alpha channel. Its own chunk class "BlendSeparate" gives it a slot
// apart from the blend chunk's; all its OpenGL calls are its own.
#pragma once

#include "OSGBlendSeparateChunkBase.h"
#include "OSGStagesmithDef.h"

namespace OSG
{

class Window;

class OSG_STAGESMITH_DLLMAPPING BlendSeparateChunk : public BlendSeparateChunkBase
{
  public:
    typedef BlendSeparateChunkBase Inherited;

    OSG_STATE_CHUNK_CLASS_DECL

    // Extensions and functions, registered with the window in init phase 2
    // (Window::invalidExtensionID / invalidFunctionID until then).
    static UInt32 _extBlend;
    static UInt32 _extImaging;
    static UInt32 _extBlendSubtract;
    static UInt32 _extBlendMinMax;
    static UInt32 _extBlendLogicOp;
    static UInt32 _extBlendFuncSeparate;
    static UInt32 _extBlendEquationSeparate;
    static UInt32 _funcBlendColor;
    static UInt32 _funcBlendEquation;
    static UInt32 _funcBlendEquationExt;
    static UInt32 _funcBlendFuncSeparateExt;
    static UInt32 _funcBlendEquationSeparateExt;

    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    // Leaves out the calls whose values `old` set already; a chunk of another class is
    // deactivated and this one activated in full.
    void changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index = 0) override;
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;

    // Transparent when the colour destination factor is not GL_ZERO.
    bool   isTransparent() const override;
    Real32 switchCost(StateChunk* chunk) override;
    bool   operator<(const StateChunk& other) const override;
    bool   operator==(const StateChunk& other) const override;
    bool   operator!=(const StateChunk& other) const override;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class BlendSeparateChunkBase;

    BlendSeparateChunk();
    BlendSeparateChunk(const BlendSeparateChunk& source);
    ~BlendSeparateChunk() override;

  private:
    // Source GL_ONE, destination GL_ZERO and no alpha factors other than those: no
    // blending at all.
    bool isNeutral() const;
    bool hasSeparateAlphaFactors() const;
    // The blend factors, leaving out what `old` (null: nothing known) set already;
    // `operation` names the caller in warnings.
    void applyFactors(Window* win, const BlendSeparateChunk* old, const Char8* operation) const;
    void applyColor(Window* win) const;
    void applyEquation(Window* win) const;
};

} // namespace OSG
