#!/usr/bin/env python3
"""Writes full-view blur passes, as a viewer's transitions and image filters draw them, as corpus
records for ShaderCorpusFrameTime (with the uniforms they are drawn with):

- transition-N: a transition between two images (samplers `from` and `to`, view-sized textures in
  the bench) that blurs each along a direction of its own at every pixel (from the view's centre
  out, as a zoom blur), N fetches from each, and mixes the two by `progress`; the blur is
  strongest half-way, where the bench draws it (progress 0.5);
- kernel-S: an S x S kernel of Gaussian weights over one image, S * S fetches a pixel, the weights
  computed per fetch as a plain filter does.

usage: python3 blur.py [--out blur.jsonl] [--taps 10,20] [--kernel 49] [--size 1920x1080]
"""

import argparse
import json

VERTEX = """#version 330
in vec4 position;
out vec2 uv;
void main()
{
    uv = position.xy * 0.5 + 0.5;
    gl_Position = position;
}
"""

TRANSITION = """#version 330
uniform sampler2D from;
uniform sampler2D to;
uniform float progress;
uniform float intensity;
in vec2 uv;
out vec4 colour;
const int Taps = %d;

vec4 blurred(sampler2D image, vec2 at, vec2 step)
{
    vec4 sum = vec4(0.0);
    for (int i = 0; i < Taps; ++i)
        sum += texture(image, at + step * (float(i) / float(Taps - 1) - 0.5));
    return sum / float(Taps);
}

void main()
{
    // Strongest half-way, none at either end.
    float amount = intensity * sin(progress * 3.14159265);
    vec2 step = (uv - vec2(0.5)) * amount;
    colour = mix(blurred(from, uv, step), blurred(to, uv, step), progress);
}
"""

KERNEL = """#version 330
uniform sampler2D image;
uniform vec2 texel;
uniform float sigma;
in vec2 uv;
out vec4 colour;
const int Radius = %d;

void main()
{
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int y = -Radius; y <= Radius; ++y)
        for (int x = -Radius; x <= Radius; ++x) {
            float w = exp(-float(x * x + y * y) / (2.0 * sigma * sigma));
            sum += w * texture(image, uv + vec2(x, y) * texel);
            weights += w;
        }
    colour = sum / weights;
}
"""


def record(name, fragment, uniforms):
    return {"name": "blur/" + name, "source": "blur",
            "stages": [{"stage": "vertex", "text": VERTEX}, {"stage": "fragment", "text": fragment}],
            "uniforms": uniforms, "meta": {}}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default="blur.jsonl")
    ap.add_argument("--taps", default="10,20", help="fetches from each image of a transition")
    ap.add_argument("--kernel", type=int, default=49, help="the kernel's side, odd")
    ap.add_argument("--size", default="1920x1080", help="the view the kernel's texel step is for")
    args = ap.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    with open(args.out, "w", encoding="utf-8") as out:
        for taps in (int(t) for t in args.taps.split(",")):
            out.write(json.dumps(record("transition-%d" % taps, TRANSITION % taps,
                                        {"progress": [0.5], "intensity": [0.1]})) + "\n")
        side = args.kernel
        out.write(json.dumps(record("kernel-%d" % side, KERNEL % (side // 2),
                                    {"texel": [1.0 / width, 1.0 / height], "sigma": [side / 6.0]})) + "\n")


if __name__ == "__main__":
    main()
