#!/usr/bin/env python3
"""The figures of ShaderFirstFrame runs of two builds, paired.

Reads two files, each holding the output of one command's runs one after the other (A's and B's,
run in turn: A's i-th run is paired with B's i-th), leaves out the first runs of each (the warm-up,
which also fills a warm cache folder), and prints each figure's median for A and for B and the
median, least and largest of the ratios A/B pair by pair: the ratio of a pair holds when the
machine's speed drifts between pairs.

  first_frame_pairs.py A_OUTPUT B_OUTPUT [--skip RUNS]      (default: --skip 1)
"""
import argparse
import re
import statistics
import sys

FIGURES = [
    ("first frame, wall ms", r"^first frame:\s+wall\s+([\d.]+) ms"),
    ("first frame, process s", r"^first frame:.*process\s+([\d.]+) s"),
    ("to the first frame's end, process s", r"^processor time to the end of the first frame: process\s+([\d.]+) s"),
    ("to the first frame's end, helpers s", r"^processor time.*helpers\s+([\d.]+) s"),
    ("to the first frame's end, sum s", r"^processor time.*sum\s+([\d.]+) s"),
    ("second frame, wall ms", r"^second frame:\s+wall\s+([\d.]+) ms"),
    ("later frames, wall ms", r"^second frame:.*later frames: wall\s+([\d.]+) ms"),
]


def runs(path):
    """Each run's figures, by name; a run starts at its "renderer:" line."""
    found = []
    with open(path, encoding="utf-8", errors="replace") as text:
        for line in text:
            if line.startswith("renderer:"):
                found.append({})
            elif found:
                for name, pattern in FIGURES:
                    match = re.search(pattern, line)
                    if match and name not in found[-1]:
                        found[-1][name] = float(match.group(1))
                match = re.match(r"^programs that drew: (\d+) of (\d+)", line)
                if match:
                    found[-1]["drew all"] = match.group(1) == match.group(2)
                match = re.match(r"^the pipeline's picture: (\w+)", line)
                if match:
                    found[-1]["drew all"] = match.group(1) == "shown"
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--skip", type=int, default=1, help="first runs of each file left out (default 1)")
    options = parser.parse_args()
    a, b = runs(options.a)[options.skip:], runs(options.b)[options.skip:]
    for name, figures in (("A", a), ("B", b)):
        short = [i for i, run in enumerate(figures) if len(run) < len(FIGURES) + 1]
        wrong = [i for i, run in enumerate(figures) if not run.get("drew all", True)]
        if short:
            print(f"{name}: runs {short} gave no figures (cut short?)", file=sys.stderr)
        if wrong:
            print(f"{name}: in runs {wrong} not every program drew", file=sys.stderr)
    pairs = [(x, y) for x, y in zip(a, b) if len(x) == len(y) == len(FIGURES) + 1]
    if not pairs:
        sys.exit("no pair of complete runs")
    print(f"{len(pairs)} pairs")
    print(f"{'':38} {'A median':>10} {'B median':>10}   {'A/B median':>10} {'least':>7} {'largest':>7}")
    for name, _ in FIGURES:
        ratios = [x[name] / y[name] for x, y in pairs if y[name] > 0]
        row = f"{name:38} {statistics.median(x[name] for x, _ in pairs):10.3f} "
        row += f"{statistics.median(y[name] for _, y in pairs):10.3f}"
        if ratios:
            row += f"   {statistics.median(ratios):10.3f} {min(ratios):7.3f} {max(ratios):7.3f}"
        print(row)


if __name__ == "__main__":
    main()
