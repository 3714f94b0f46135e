#version 330 compatibility

// Pass 2: one point on the pixel of each projected point; the fragment program works on
// that pixel.
uniform vec2 uViewportSize;
uniform vec2 uInvViewportSize;
uniform sampler2DRect uWorldPosSampler;

// The viewport pixel this vertex stands for: one vertex per pixel, row by row.
ivec2 pixelOfVertex()
{
    int width = int(uViewportSize.x);
    return ivec2(gl_VertexID % width, gl_VertexID / width);
}

void main()
{
    ivec2 pixel = pixelOfVertex();
    vec4  point = texelFetch(uWorldPosSampler, pixel);
    gl_Position = point.w > 0.0 ? vec4((vec2(pixel) + 0.5) * 2.0 * uInvViewportSize - 1.0, 0.0, 1.0) : vec4(2.0, 2.0, 2.0, 1.0);
}
