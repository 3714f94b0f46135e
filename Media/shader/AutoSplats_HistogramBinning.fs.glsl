#version 330 compatibility

// Pass 1: red counts the points of the bin (summed); alpha keeps the nearest of them as
// 1 - normalised depth (combined by GL_MAX). Green and blue are masked.
in float vDepth;

layout(location = 0) out vec4 fHistogram;

void main()
{
    fHistogram = vec4(1.0, 0.0, 0.0, 1.0 - vDepth);
}
