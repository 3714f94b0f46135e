/*
 * Builds GLSL 1.20 fragment shaders as text and wraps them in shader chunks. For the blur,
 * gaussianWeights gives the weights of one half of the kernel, and the text builder writes them
 * out as an unrolled sum of fetches, with each weight, offset and step printed by glslFloat. Both
 * kinds of text go to ShippedShaders::addMadeText as soon as they are complete, so callers get
 * programs already entered there.
 */
#include "OSGFilterPrograms.h"

#include "OSGLog.h"
#include "OSGShippedShaders.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <vector>

namespace OSG
{

namespace
{

constexpr Int32 MaxBlurRadius = 64;

// A GLSL float literal: always with a decimal point, never in the user's locale.
std::string glslFloat(double value)
{
    std::ostringstream text;
    // A new stream takes the global locale; one with a decimal comma would print 0.5 as "0,5",
    // which GLSL does not read as one number.
    text.imbue(std::locale::classic());
    text.precision(9);
    // Without showpoint 1.0 would print as "1", an integer literal; with it and nine digits it
    // prints as "1.00000000".
    text << std::showpoint << value;
    return text.str();
}

// The normalised weights of taps 0..R (the kernel is symmetric).
std::vector<double> gaussianWeights(Real32 width, Int32& radius)
{
    // Negated so that NaN, for which every comparison is false, ends here too.
    if(!(width > 0.f))
    {
        radius = 0;
        return {1.0};
    }
    if(width > Real32(MaxBlurRadius))
    {
        SNOTICE << "generate1DConvolutionFilterFPString: blur width " << width << " is taken as " << MaxBlurRadius
                << "." << std::endl;
        // Clamped before the cast below, because converting an infinite or huge float to Int32 is
        // undefined.
        width = Real32(MaxBlurRadius);
    }
    radius                    = static_cast<Int32>(std::ceil(width));
    // A width of 3 gives radius 3 and sigma 1: the raw weights 1, 0.607, 0.135 and 0.011 sum to
    // 2.506 with both sides counted, so the centre weight becomes 0.399.
    const double        sigma = width / 3.0;
    double              sum   = 0.0;
    std::vector<double> weights(radius + 1);
    for(Int32 k = 0; k <= radius; ++k)
    {
        weights[k] = std::exp(-double(k) * k / (2.0 * sigma * sigma));
        // Each tap but the centre is fetched on both sides, so its weight counts twice in the sum.
        sum += k == 0 ? weights[k] : 2.0 * weights[k];
    }
    for(double& w : weights)
        w /= sum;
    return weights;
}

} // namespace

SimpleSHLChunkTransitPtr generate2DShrinkHalfFilterFP(UInt32 texCoordUnit)
{
    std::ostringstream text;
    text << "#version 120\n"
            "uniform sampler2D inputTex;\n"
            "void main()\n"
            "{\n"
            "    gl_FragColor = texture2D(inputTex, gl_TexCoord["
         << texCoordUnit
         << "].st);\n"
            "}\n";
    // Made of a number: a program of the library's own.
    ShippedShaders::addMadeText(text.str());
    SimpleSHLChunkTransitPtr chunk = SimpleSHLChunk::create();
    chunk->setFragmentProgram(text.str());
    chunk->addUniformVariable("inputTex", Int32(0));
    return chunk;
}

std::string generate1DConvolutionFilterFPString(Real32 width, bool vertical, bool normalizedCoords, Int32 imageWidth,
                                                Int32 imageHeight)
{
    Int32                     radius  = 0;
    const std::vector<double> weights = gaussianWeights(width, radius);

    double step = 1.0;
    if(normalizedCoords)
    {
        const Int32 size = vertical ? imageHeight : imageWidth;
        // A size of zero or less counts as 1, which avoids a division by zero.
        step             = 1.0 / (size > 0 ? size : 1);
    }
    const std::string dir = vertical ? "vec2(0.0, " + glslFloat(step) + ")" : "vec2(" + glslFloat(step) + ", 0.0)";

    std::ostringstream text;
    text << "#version 120\n";
    // An extension directive has to stand before any other shader code, hence its place right
    // after the version.
    if(!normalizedCoords)
        text << "#extension GL_ARB_texture_rectangle : enable\n";
    const char* sampler = normalizedCoords ? "sampler2D" : "sampler2DRect";
    const char* fetch   = normalizedCoords ? "texture2D" : "texture2DRect";
    text << "uniform " << sampler << " inputTex;\n"
         << "void main()\n"
            "{\n"
            "    vec2 uv   = gl_TexCoord[0].st;\n"
            "    vec2 texel = "
         << dir << ";\n"
         << "    vec4 sum  = " << glslFloat(weights[0]) << " * " << fetch << "(inputTex, uv);\n";
    // Each pass adds the two taps k texels either side of the centre: radius 3 makes 7 fetches,
    // the limit of 64 makes 129.
    for(Int32 k = 1; k <= radius; ++k)
    {
        const std::string w = glslFloat(weights[k]);
        const std::string o = glslFloat(k);
        text << "    sum += " << w << " * (" << fetch << "(inputTex, uv - " << o << " * texel) + " << fetch
             << "(inputTex, uv + " << o << " * texel));\n";
    }
    text << "    gl_FragColor = sum;\n"
            "}\n";
    // Its taps are bounded (MaxBlurRadius): a program of the library's own.
    ShippedShaders::addMadeText(text.str());
    return text.str();
}

SimpleSHLChunkTransitPtr generate1DConvolutionFilterFP(Real32 width, bool vertical, bool normalizedCoords,
                                                       Int32 imageWidth, Int32 imageHeight)
{
    SimpleSHLChunkTransitPtr chunk = SimpleSHLChunk::create();
    chunk->setFragmentProgram(
        generate1DConvolutionFilterFPString(width, vertical, normalizedCoords, imageWidth, imageHeight));
    chunk->addUniformVariable("inputTex", Int32(0));
    return chunk;
}

} // namespace OSG
