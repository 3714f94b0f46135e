#version 330 compatibility

// Pass 3, into fb 1 c3: on every active point inside the sphere, alpha keeps the largest
// radius of the spheres that reach it (GL_MAX): how far that point must reach when it
// gathers. The owner's own pixel also gets its radius and bounds.
uniform sampler2DRect uWorldPosSampler;

flat in vec4 gCenter;
flat in vec2 gPixel;
flat in vec4 gData0;

layout(location = 0) out vec4 fDistribution;

void main()
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4  point = texelFetch(uWorldPosSampler, pixel);
    float radius = gData0.x;
    if(point.w <= 0.0 || distance(point.xyz, gCenter.xyz) > radius)
        discard;
    // Colour is summed: only the owner's fragment writes its own values, the others 0.
    bool owner    = pixel == ivec2(gPixel);
    fDistribution = owner ? vec4(radius, gData0.y, gData0.z, radius) : vec4(0.0, 0.0, 0.0, radius);
}
