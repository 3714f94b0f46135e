#version 330 compatibility
// Pass 13: the shaded image (fb 2 c2) over the enclosing target by its alpha, texel for
// pixel of the target's viewport.
uniform sampler2DRect uRenderTarget;

in vec2 vTexCoord;

layout(location = 0) out vec4 fColor;

void main()
{
    fColor = texelFetch(uRenderTarget, ivec2(vTexCoord * vec2(textureSize(uRenderTarget))));
}
