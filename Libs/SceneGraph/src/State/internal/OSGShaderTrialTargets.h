// Where the shader trial helper (OSGShaderTrialHelper.cpp) draws a program: the bands a large
// viewport is drawn over first, and the targets each band or the whole viewport is drawn into, each
// of its own size, in the window's formats.
#pragma once

#include "OSGGL.h"
#include "OSGShaderTrialDrawState.h"
#include "OSGShaderTrialProtocol.h"

#include <map>
#include <string>
#include <vector>

namespace OSG
{

namespace ShaderTrialTargets
{

// A part of the viewport, in its pixels.
struct Rectangle
{
    GLint   x, y;
    GLsizei width, height;
};

struct Bands
{
    std::vector<Rectangle> rectangles;
    double                 share = 1; // of the viewport's pixels
};

// The bands a viewport of `width` x `height` is drawn over first: one across its middle and one
// down it; none for a viewport drawn whole at once.
Bands bandsOf(GLsizei width, GLsizei height);

// Whether a fragment text of `shaders` may read where a pixel lies in the window (gl_FragCoord).
bool mayReadWindowPosition(const std::vector<ShaderTrialProtocol::ShaderText>& shaders);

// The targets a trial draws into: a buffer of the window's kind where the window draws into its
// own, else frame-buffer objects of the window's formats; for each use (the whole viewport, each
// band) one, kept while its size and formats stay.
class Targets
{
  public:
    // Makes a target of `part`'s size current for drawing, and places the viewport of `width` x
    // `height` so that `part` of it falls into the target: a primitive covers the same pixels of
    // the viewport as it would drawn over the whole.
    void drawInto(const ShaderTrialDrawState::State& state, const Rectangle& part, GLsizei width, GLsizei height,
                  int use);

  private:
    // Frame-buffer objects of a set of formats and use, of the size of the last draw into them.
    struct Frame
    {
        GLuint              frame  = 0;
        GLsizei             width  = 0;
        GLsizei             height = 0;
        std::vector<GLuint> buffers;
    };

    void        bind(const ShaderTrialDrawState::State& state, GLsizei width, GLsizei height, int use);
    static void remake(Frame& frame, const ShaderTrialDrawState::State& state, GLsizei width, GLsizei height);

    std::map<std::string, Frame> _frames;
};

} // namespace ShaderTrialTargets

} // namespace OSG
