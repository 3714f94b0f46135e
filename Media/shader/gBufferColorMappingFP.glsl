// G-buffer pass of the colour-mapping stage. The stage puts the version line and
// COLOR_MAPPED_ATTRIBUTE (pos, vertNorm, gl_Color or gl_TexCoord[i]) and
// COLOR_MAPPED_COMPONENT (x, y, z or w) in front of this text.
// Targets: 0 the position (w = 0), 1 the unit normal, 2 the chosen value in every channel.
// The G-buffer is cleared with the viewport's background (alpha 1 by default; black with
// alpha 1 where the stage draws over what the target holds), so a position's w tells the
// pixels the scene covered from the others when the target is read back.

varying vec4 pos;
varying vec4 vertNorm;

void main()
{
    float value = (COLOR_MAPPED_ATTRIBUTE).COLOR_MAPPED_COMPONENT;

    vec3 normal = vertNorm.xyz;
    if(dot(normal, normal) > 0.0)
        normal = normalize(normal);

    gl_FragData[0] = vec4(pos.xyz, 0.0);
    gl_FragData[1] = vec4(normal, 1.0);
    gl_FragData[2] = vec4(value, value, value, 1.0);
}
