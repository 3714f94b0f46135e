#!/usr/bin/env python3
"""Writes the heavy public programs, beyond the corpus, as corpus records for ShaderCorpusTrial.

- three.js's physical material lit by 128 point lights (dump_three.mjs --point-lights), on its
  own and with every extra lobe;
- sums of 600,000 and 1,000,000 terms in a fragment stage, written as the scene graph's tests
  write them ("float r = a+a+...+a;" in #version 130), beside the vertex stage its drawing tests
  pair with them.

usage: python3 heavy.py [--out heavy.jsonl] [--point-lights 128] [--terms 600000,1000000]
"""

import argparse
import json
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))

SUM_HEAD = ("#version 130\nuniform float a; uniform float b; uniform float u; uniform float w;\n"
            "uniform vec4 v;\n")
SUM_VERTEX = "#version 120\nvoid main() { gl_Position = ftransform(); }\n"


def sum_program(terms):
    body = "float r = a" + "+a" * (terms - 1) + ";\n"
    fragment = SUM_HEAD + "void main() {\n" + body + "gl_FragColor = vec4(r);\n}\n"
    return {"name": "sum/%d" % terms, "source": "sum",
            "stages": [{"stage": "vertex", "text": SUM_VERTEX}, {"stage": "fragment", "text": fragment}],
            "meta": {}}


def three_programs(lights):
    out = subprocess.run(["node", os.path.join(HERE, "dump_three.mjs"), "--point-lights", str(lights)],
                         cwd=HERE, check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        r = json.loads(line)
        yield {"name": r["name"], "source": "three",
               "stages": [{"stage": s, "text": t} for s, t in r["stages"]], "meta": {}}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(HERE, "heavy.jsonl"))
    ap.add_argument("--point-lights", type=int, default=128)
    ap.add_argument("--terms", default="600000,1000000")
    args = ap.parse_args()
    with open(args.out, "w", encoding="utf-8") as f:
        for rec in three_programs(args.point_lights):
            f.write(json.dumps(rec) + "\n")
        for terms in (int(t) for t in args.terms.split(",") if t):
            f.write(json.dumps(sum_program(terms)) + "\n")


if __name__ == "__main__":
    main()
