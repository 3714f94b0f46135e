// What a window's draw sets beside a program, as far as a driver makes the program's machine code
// for it (llvmpipe does at the first draw): the formats of the buffers drawn into, and the tests,
// blending and masks in force. A trial draws in the same (a buffer of the window's own kind, or
// frame-buffer objects of the same formats), so that a driver that keeps a shader cache holds the
// code the window's own first draw needs, and the window does not make it again.
#pragma once

#include "OSGBaseTypes.h"

namespace OSG
{

namespace ShaderTrialDrawState
{

// A buffer's channels: their bits, and how they hold their values.
struct Channels
{
    enum Type : UInt8
    {
        Unsigned = 0, // normalised
        Signed   = 1, // normalised
        Float    = 2,
        Integer  = 3,
        Natural  = 4 // unsigned integer
    };
    UInt8 red = 0, green = 0, blue = 0, alpha = 0;
    UInt8 type = Unsigned;
    UInt8 srgb = 0;
};

constexpr int MostColourBuffers = 8;

struct State
{
    // The window's own buffer (the trial draws into a buffer of its own of these sizes), else
    // frame-buffer objects.
    UInt8    windowBuffer = 1;
    UInt8    colourCount  = 1; // the colour buffers drawn into, up to the last one
    Channels colour[MostColourBuffers];
    UInt8    depthBits         = 24;
    UInt8    depthFloat        = 0;
    UInt8    stencilBits       = 8;
    UInt8    samples           = 0;
    UInt8    depthTest         = 0;
    UInt8    depthWrite        = 1;
    UInt32   depthFunc         = 0x0201; // GL_LESS
    UInt8    stencilTest       = 0;
    UInt8    blend             = 0;
    UInt32   blendFactors[4]   = {1, 0, 1, 0};     // source and destination, colour and alpha
    UInt32   blendEquations[2] = {0x8006, 0x8006}; // GL_FUNC_ADD
    UInt8    alphaTest         = 0;
    UInt32   alphaFunc         = 0x0207; // GL_ALWAYS
    UInt8    colourMask        = 0xf;
    UInt8    flat              = 0;
};

// Hands each field of `state` to `visit`, in the order both sides of the trial send and read them.
template <class State, class Visit> void visitFields(State& state, Visit visit)
{
    visit(state.windowBuffer);
    visit(state.colourCount);
    for(auto& channels : state.colour)
    {
        visit(channels.red);
        visit(channels.green);
        visit(channels.blue);
        visit(channels.alpha);
        visit(channels.type);
        visit(channels.srgb);
    }
    visit(state.depthBits);
    visit(state.depthFloat);
    visit(state.stencilBits);
    visit(state.samples);
    visit(state.depthTest);
    visit(state.depthWrite);
    visit(state.depthFunc);
    visit(state.stencilTest);
    visit(state.blend);
    for(auto& factor : state.blendFactors)
        visit(factor);
    for(auto& equation : state.blendEquations)
        visit(equation);
    visit(state.alphaTest);
    visit(state.alphaFunc);
    visit(state.colourMask);
    visit(state.flat);
}

// The state of the context current on the calling thread (`compatibility`: its profile has the
// fixed-function state), read without leaving an error behind.
State read(bool compatibility);

// The helper's side: the colour and depth formats frame-buffer objects take for `state`.
UInt32 colourFormat(const Channels& channels);
UInt32 depthFormat(const State& state);

// The helper's side: sets the tests, blending and masks of `state` in the current context
// (`compatibility` as above).
void apply(const State& state, bool compatibility);

} // namespace ShaderTrialDrawState

} // namespace OSG
