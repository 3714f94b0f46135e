#!/usr/bin/env python3
"""Writes a sample of the corpus for ShaderCorpusFrameTime, where the whole corpus would take too
long on a shared machine (a full-HD frame run takes one to two hours of it with 4 children):

- every Nth of piglit's programs (in the corpus's order, which runs through its suites, so each
  suite is sampled alike);
- every program of the other sources (three, glmark2, lygia, glsl-noise: the programs of real
  renderers and libraries, few enough to take whole);
- piglit's programs most likely to be heavy: the TOP longest by their text, and those whose
  names tell a test of size (giant, large, explosion, unroll, huge, predication, temp-array,
  indexing, big, many, max).

usage: python3 frame_sample.py corpus.jsonl sample.jsonl [--every 3] [--top 300]
"""

import argparse
import json
import re

HEAVY_NAME = re.compile(r"giant|large|explosion|unroll|huge|predication|temp-array|indexing|big|many|max")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("corpus")
    ap.add_argument("sample")
    ap.add_argument("--every", type=int, default=3)
    ap.add_argument("--top", type=int, default=300)
    args = ap.parse_args()

    with open(args.corpus, encoding="utf-8") as f:
        lines = [line if line.endswith("\n") else line + "\n" for line in f if line.strip()]
    records = [json.loads(line) for line in lines]
    piglit = [i for i, r in enumerate(records) if r["source"] == "piglit"]
    chosen = {i for k, i in enumerate(piglit) if k % args.every == 0}
    chosen |= {i for i, r in enumerate(records) if r["source"] != "piglit"}
    length = lambda i: sum(len(s["text"]) for s in records[i]["stages"])
    chosen |= set(sorted(piglit, key=lambda i: -length(i))[: args.top])
    chosen |= {i for i in piglit if HEAVY_NAME.search(records[i]["name"])}
    with open(args.sample, "w", encoding="utf-8") as out:
        for i in sorted(chosen):
            out.write(lines[i])
    print("%d of %d programs" % (len(chosen), len(records)))


if __name__ == "__main__":
    main()
