/*
 * Applies blending factors, a constant blend colour, blend equations and the alpha test to OpenGL,
 * with separate values for colour and alpha where the window supports them. activate sets
 * everything from the default state, changeFrom issues mainly what differs from the previous
 * chunk, and deactivate switches the features off again. All three share helpers that check the
 * window's extensions or version before resolving an entry point. The identifiers for these checks
 * are static and must have been registered by initMethod before a chunk is applied.
 */
#include "OSGBlendSeparateChunk.h"

#include "OSGDrawEnv.h"
#include "OSGGL.h"
#include "OSGGLEntryPoint.h"
#include "OSGLog.h"
#include "OSGWindow.h"

namespace OSG
{

StateChunkClass BlendSeparateChunk::_class("BlendSeparate", 1, 50);

// The identifiers belong to the class, not to a window: they are registered once, and each window
// is then asked about them. Until initMethod has run they hold the invalid values.
UInt32 BlendSeparateChunk::_extBlend                     = Window::invalidExtensionID;
UInt32 BlendSeparateChunk::_extImaging                   = Window::invalidExtensionID;
UInt32 BlendSeparateChunk::_extBlendSubtract             = Window::invalidExtensionID;
UInt32 BlendSeparateChunk::_extBlendMinMax               = Window::invalidExtensionID;
UInt32 BlendSeparateChunk::_extBlendLogicOp              = Window::invalidExtensionID;
UInt32 BlendSeparateChunk::_extBlendFuncSeparate         = Window::invalidExtensionID;
UInt32 BlendSeparateChunk::_extBlendEquationSeparate     = Window::invalidExtensionID;
UInt32 BlendSeparateChunk::_funcBlendColor               = Window::invalidFunctionID;
UInt32 BlendSeparateChunk::_funcBlendEquation            = Window::invalidFunctionID;
UInt32 BlendSeparateChunk::_funcBlendEquationExt         = Window::invalidFunctionID;
UInt32 BlendSeparateChunk::_funcBlendFuncSeparateExt     = Window::invalidFunctionID;
UInt32 BlendSeparateChunk::_funcBlendEquationSeparateExt = Window::invalidFunctionID;

namespace
{
// An entry stores the address of the function identifier, not its value, because the identifier is
// registered only later, in initMethod. Next to it stand the extension name, the core name and the
// version, 0x0104 meaning 1.4.
const GLEntryPoint BlendColorEntry = {&BlendSeparateChunk::_funcBlendColor, "glBlendColorEXT", "glBlendColor", 0x0104};
const GLEntryPoint BlendEquationEntry = {&BlendSeparateChunk::_funcBlendEquation, "glBlendEquation", "glBlendEquation",
                                         0x0104};
const GLEntryPoint BlendEquationExtEntry  = {&BlendSeparateChunk::_funcBlendEquationExt, "glBlendEquationEXT",
                                             "glBlendEquation", 0x0104};
const GLEntryPoint BlendFuncSeparateEntry = {&BlendSeparateChunk::_funcBlendFuncSeparateExt, "glBlendFuncSeparateEXT",
                                             "glBlendFuncSeparate", 0x0104};
const GLEntryPoint BlendEquationSeparateEntry = {&BlendSeparateChunk::_funcBlendEquationSeparateExt,
                                                 "glBlendEquationSeparateEXT", "glBlendEquationSeparate", 0x0200};

// The window has the extension, or the version (0xMMmm) that includes it.
bool has(Window* win, UInt32 extId, UInt32 version)
{
    // Without a window the answer is false, so callers take their fallback or leave the state
    // alone.
    return win != nullptr && win->hasExtOrVersion(extId, version, 0x0200);
}

// Some form of glBlendEquationEXT: through subtract, min/max or logic-op blending.
bool hasSubtract(Window* win)
{
    return has(win, BlendSeparateChunk::_extBlendSubtract, 0x0102) ||
           has(win, BlendSeparateChunk::_extBlendMinMax, 0x0102) ||
           has(win, BlendSeparateChunk::_extBlendLogicOp, 0x0101);
}

bool isConstantFactor(GLenum factor)
{
    // The four constant-colour and constant-alpha factors have consecutive values in OpenGL, so a
    // range test covers them.
    return factor >= GL_CONSTANT_COLOR && factor <= GL_ONE_MINUS_CONSTANT_ALPHA;
}

void blendEquation(Window* win, const GLEntryPoint& entry, GLenum equation)
{
    // If the function cannot be resolved, the equation in force stays as it is.
    if(auto func = reinterpret_cast<PFNGLBLENDEQUATIONPROC>(resolveGLEntryPoint(win, entry)))
        func(equation);
}

// Sets the colour equation alone (alpha follows it), through whichever form the window has.
void resetOrSetEquation(Window* win, GLenum equation)
{
    // The imaging form is preferred and the EXT form is the second choice. A window with neither
    // keeps its current equation.
    if(has(win, BlendSeparateChunk::_extImaging, 0x0104))
        blendEquation(win, BlendEquationEntry, equation);
    else if(hasSubtract(win))
        blendEquation(win, BlendEquationExtEntry, equation);
}
} // namespace

BlendSeparateChunk::BlendSeparateChunk() = default;

BlendSeparateChunk::BlendSeparateChunk(const BlendSeparateChunk& source) : Inherited(source) {}

BlendSeparateChunk::~BlendSeparateChunk() = default;

// Source times one plus destination times zero is the source itself, so such a chunk needs no
// blending at all. Unset alpha factors follow the colour factors and count as neutral; ONE, ZERO
// with an alpha source of GL_SRC_ALPHA does not.
bool BlendSeparateChunk::isNeutral() const
{
    return getSrcFactor() == GL_ONE && getDestFactor() == GL_ZERO &&
           (getAlphaSrcFactor() == OSG_GL_UNUSED || getAlphaSrcFactor() == GL_ONE) &&
           (getAlphaDestFactor() == OSG_GL_UNUSED || getAlphaDestFactor() == GL_ZERO);
}

bool BlendSeparateChunk::hasSeparateAlphaFactors() const
{
    // Both must be set: a half-set pair is ignored by applyFactors, so it does not count as
    // separate here either.
    return getAlphaSrcFactor() != OSG_GL_UNUSED && getAlphaDestFactor() != OSG_GL_UNUSED;
}

// Chooses between glBlendFunc and its separate form. The old chunk, if given, serves to leave out
// redundant calls; null forces the call. The operation name goes only into the warnings.
void BlendSeparateChunk::applyFactors(Window* win, const BlendSeparateChunk* old, const Char8* operation) const
{
    const bool srcUnused  = getAlphaSrcFactor() == OSG_GL_UNUSED;
    const bool destUnused = getAlphaDestFactor() == OSG_GL_UNUSED;
    if(srcUnused && destUnused)
    {
        // glBlendFunc also sets the alpha factors, so a call is left out only when the
        // old chunk had the same colour factors and no alpha factors of its own.
        if(old == nullptr || old->getSrcFactor() != getSrcFactor() || old->getDestFactor() != getDestFactor() ||
           old->hasSeparateAlphaFactors())
            glBlendFunc(getSrcFactor(), getDestFactor());
        return;
    }
    // Both warnings would repeat with every frame that draws the chunk: each is told once per
    // chunk and operation.
    if(srcUnused || destUnused)
    {
        warnOncePer(this, std::string("BlendSeparateChunk.alphaFactors.") + operation,
                    osgFormatLog("BlendChunk::%s: only one of alpha src and alpha dest is set. Ignored.", operation));
        glBlendFunc(getSrcFactor(), getDestFactor());
        return;
    }
    // Without support the colour factors are used for alpha as well, so the chunk still blends.
    if(!has(win, _extBlendFuncSeparate, 0x0104))
    {
        warnOncePer(this, std::string("BlendSeparateChunk.extension.") + operation,
                    osgFormatLog("BlendChunk::%s: Window %p doesn't support EXT_blend_func_separate, ignored.",
                                 operation, static_cast<void*>(win)));
        glBlendFunc(getSrcFactor(), getDestFactor());
        return;
    }
    // The separate call is left out only when all four factors match those of the old chunk.
    if(old != nullptr && old->getSrcFactor() == getSrcFactor() && old->getDestFactor() == getDestFactor() &&
       old->getAlphaSrcFactor() == getAlphaSrcFactor() && old->getAlphaDestFactor() == getAlphaDestFactor())
        return;
    // Even a window that reports support may fail to deliver the function; the plain form then
    // takes over.
    if(auto func = reinterpret_cast<PFNGLBLENDFUNCSEPARATEPROC>(resolveGLEntryPoint(win, BlendFuncSeparateEntry)))
        func(getSrcFactor(), getDestFactor(), getAlphaSrcFactor(), getAlphaDestFactor());
    else
        glBlendFunc(getSrcFactor(), getDestFactor());
}

void BlendSeparateChunk::applyColor(Window* win) const
{
    // The blend colour affects the result only through a constant factor, so for the others, such
    // as GL_SRC_ALPHA, the call is spared.
    if(!isConstantFactor(getSrcFactor()) && !isConstantFactor(getDestFactor()) &&
       !isConstantFactor(getAlphaSrcFactor()) && !isConstantFactor(getAlphaDestFactor()))
        return;
    if(!has(win, _extBlend, 0x0102))
        return;
    if(auto func = reinterpret_cast<PFNGLBLENDCOLORPROC>(resolveGLEntryPoint(win, BlendColorEntry)))
        func(getColor()[0], getColor()[1], getColor()[2], getColor()[3]);
}

void BlendSeparateChunk::applyEquation(Window* win) const
{
    if(getEquation() == GL_NONE)
        return;
    // With no alpha equation of its own, the chunk sets one equation for both colour and alpha.
    if(getAlphaEquation() == OSG_GL_UNUSED)
    {
        resetOrSetEquation(win, getEquation());
        return;
    }
    // Separate equations need support for the extended equations as well as for the split. If
    // either is absent, the current equation stays in force.
    if(!hasSubtract(win) || !has(win, _extBlendEquationSeparate, 0x0200))
        return;
    if(auto func =
           reinterpret_cast<PFNGLBLENDEQUATIONSEPARATEPROC>(resolveGLEntryPoint(win, BlendEquationSeparateEntry)))
        func(getEquation(), getAlphaEquation());
}

// Assumes the default state, with blending and alpha test off, and so compares with nothing. A
// neutral chunk leaves blending off but may still set the equation and the alpha test.
void BlendSeparateChunk::activate(DrawEnv* pEnv, UInt32)
{
    Window* win = pEnv != nullptr ? pEnv->getWindow() : nullptr;
    if(!isNeutral())
    {
        applyFactors(win, nullptr, "activate");
        applyColor(win);
        glEnable(GL_BLEND);
    }
    applyEquation(win);
    if(getAlphaFunc() != GL_NONE)
    {
        glAlphaFunc(getAlphaFunc(), getAlphaValue());
        glEnable(GL_ALPHA_TEST);
    }
}

void BlendSeparateChunk::changeFrom(DrawEnv* pEnv, StateChunk* pOld, UInt32 index)
{
    // The cast yields null both for no old chunk and for one of another class; the branch below
    // tells the two apart.
    const BlendSeparateChunk* old = dynamic_cast<const BlendSeparateChunk*>(pOld);
    if(old == nullptr)
    {
        // Nothing of this class is known to be in force: start from the default state.
        if(pOld != nullptr)
            pOld->deactivate(pEnv, index);
        activate(pEnv, index);
        return;
    }
    Window* win = pEnv != nullptr ? pEnv->getWindow() : nullptr;
    if(isNeutral())
    {
        // Blending is on only if the old chunk was not neutral, so only then is there something to
        // switch off.
        if(!old->isNeutral())
            glDisable(GL_BLEND);
    }
    else
    {
        applyFactors(win, old, "changeFrom");
        applyColor(win);
        // A neutral old chunk has these colour factors and left blending off. The test also
        // matches an old chunk with differing alpha factors, where enabling again does no harm.
        if(old->getSrcFactor() == GL_ONE && old->getDestFactor() == GL_ZERO)
            glEnable(GL_BLEND);
    }
    if(getEquation() != old->getEquation() || getAlphaEquation() != old->getAlphaEquation())
        applyEquation(win);
    if(getAlphaFunc() != GL_NONE)
    {
        // A NaN reference value never equals the old one.
        if(getAlphaFunc() != old->getAlphaFunc() || !(getAlphaValue() == old->getAlphaValue()))
            glAlphaFunc(getAlphaFunc(), getAlphaValue());
        // The test is already enabled if the old chunk had an alpha function, so only the function
        // and reference value may need an update.
        if(old->getAlphaFunc() == GL_NONE)
            glEnable(GL_ALPHA_TEST);
    }
    else if(old->getAlphaFunc() != GL_NONE)
    {
        glDisable(GL_ALPHA_TEST);
    }
}

// Factors, blend colour and alpha function keep their values, which have no effect while their
// features are disabled. The next activate sets the factors anew, as it passes no old chunk.
void BlendSeparateChunk::deactivate(DrawEnv* pEnv, UInt32)
{
    Window* win = pEnv != nullptr ? pEnv->getWindow() : nullptr;
    if(!isNeutral())
        glDisable(GL_BLEND);
    // Either equation can differ from the default: colour GL_FUNC_ADD with alpha GL_MAX still
    // needs the reset, which sets both. An unset alpha equation also leads here, at the cost of a
    // redundant call.
    if(getEquation() != GL_FUNC_ADD || getAlphaEquation() != GL_FUNC_ADD)
        resetOrSetEquation(win, GL_FUNC_ADD);
    if(getAlphaFunc() != GL_NONE)
        glDisable(GL_ALPHA_TEST);
}

bool BlendSeparateChunk::isTransparent() const
{
    // Only the colour destination factor decides: any value but GL_ZERO lets what is already in
    // the frame buffer contribute to the result.
    return getDestFactor() != GL_ZERO;
}

Real32 BlendSeparateChunk::switchCost(StateChunk*)
{
    return 0.f;
}

bool BlendSeparateChunk::operator<(const StateChunk& other) const
{
    // Orders by address, so the order is stable while the chunks live but says nothing about their
    // contents. Two chunks that compare equal can still be ordered.
    return this < &other;
}

bool BlendSeparateChunk::operator==(const StateChunk& other) const
{
    const BlendSeparateChunk* tother = dynamic_cast<const BlendSeparateChunk*>(&other);
    if(tother == nullptr)
        return false;
    if(tother == this)
        return true;
    // Adds the alpha equation to the base class comparison; chunks that differ only there must not
    // be taken for equal.
    return Inherited::operator==(other) && getAlphaEquation() == tother->getAlphaEquation();
}

bool BlendSeparateChunk::operator!=(const StateChunk& other) const
{
    return !(*this == other);
}

void BlendSeparateChunk::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
    // The base class sees every phase, but the registration below happens only in this one.
    if(ePhase != TypeBase::FactoryPost)
        return;
    // Extensions come first, because the function registrations below take their identifiers as
    // arguments.
    _extBlend                 = Window::registerExtension("GL_EXT_blend_color");
    _extImaging               = Window::registerExtension("GL_ARB_imaging");
    _extBlendSubtract         = Window::registerExtension("GL_EXT_blend_subtract");
    _extBlendMinMax           = Window::registerExtension("GL_EXT_blend_minmax");
    _extBlendLogicOp          = Window::registerExtension("GL_EXT_blend_logic_op");
    _extBlendFuncSeparate     = Window::registerExtension("GL_EXT_blend_func_separate");
    _extBlendEquationSeparate = Window::registerExtension("GL_EXT_blend_equation_separate");
    _funcBlendColor           = Window::registerFunction("glBlendColorEXT", static_cast<Int32>(_extBlend), 0xFFFF);
    _funcBlendEquation        = Window::registerFunction("glBlendEquation", static_cast<Int32>(_extImaging), 0xFFFF);
    _funcBlendEquationExt =
        Window::registerFunction("glBlendEquationEXT", static_cast<Int32>(_extBlendLogicOp), 0xFFFF);
    _funcBlendFuncSeparateExt =
        Window::registerFunction("glBlendFuncSeparateEXT", static_cast<Int32>(_extBlendFuncSeparate), 0xFFFF);
    _funcBlendEquationSeparateExt =
        Window::registerFunction("glBlendEquationSeparateEXT", static_cast<Int32>(_extBlendEquationSeparate), 0xFFFF);
}

} // namespace OSG
