#!/usr/bin/env python3
"""Writes the programs of a corpus (extract.py's corpus.jsonl) as files and a list that
ShaderCorpusWeigh reads: one line per shader object, "<program>\t<stage>\t<file>", the objects of
one program on consecutive lines.

usage: python3 prepare.py corpus.jsonl <folder>
"""

import json
import os
import sys


def main():
    corpus, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    with open(corpus, encoding="utf-8") as lines, open(os.path.join(folder, "programs.tsv"), "w") as listing:
        for number, line in enumerate(lines):
            program = json.loads(line)
            for index, stage in enumerate(program["stages"]):
                path = os.path.join(folder, "%05d_%d.%s" % (number, index, stage["stage"]))
                with open(path, "w", encoding="utf-8") as text:
                    text.write(stage["text"])
                listing.write("%s\t%s\t%s\n" % (program["name"], stage["stage"], path))


if __name__ == "__main__":
    main()
