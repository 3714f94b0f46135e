#!/usr/bin/env python3
"""Sums up ShaderCorpusFrameTime's results: how many programs drew, and of those the median, the
90th, 99th and 99.9th percentiles and the maximum of the first frame's and of the steady frames'
wall time, the heaviest programs by each, how much of the view they covered, and every program
that crashed or ran out of time.

With --covering RESULTS (a run again of the programs that covered less than the view: with their
float matrices at the identity, or with --cover as well; the option may be given again), a
program's figures are taken from the run in which it covered most of the view (the earlier run
where they cover alike), and the distributions are given for that merge as well.

usage: python3 frame_summary.py results.tsv [--covering identity.tsv [--covering cover.tsv]] [--top 10]
                                [--merged merged.tsv]
"""

import argparse
import collections
import csv

from corpus_tables import percentile, print_outcomes
from corpus_tables import read_rows as read


def covered(r):
    return float(r["covered"]) if r["outcome"] == "ok" else -1.0


def distribution(title, rows, top):
    ok = [r for r in rows if r["outcome"] == "ok"]
    print("%s: %d programs drew" % (title, len(ok)))
    full = sum(1 for r in ok if float(r["covered"]) >= 0.99)
    none = sum(1 for r in ok if float(r["covered"]) == 0.0)
    print("  covered the view (>= 0.99): %d; nothing: %d; between: %d" % (full, none, len(ok) - full - none))
    print("  %-22s %9s %9s %9s %9s %9s" % ("wall ms", "median", "90th", "99th", "99.9th", "max"))
    for key, label in (("first_ms", "first frame"), ("steady_ms", "steady frame")):
        v = [float(r[key]) for r in ok if r[key] != "-"]
        print("  %-22s %9.1f %9.1f %9.1f %9.1f %9.1f" % (label, percentile(v, 50), percentile(v, 90),
                                                          percentile(v, 99), percentile(v, 99.9), max(v)))
    for key, label in (("first_ms", "first frame"), ("steady_ms", "steady frame")):
        print("  the %d heaviest by the %s (first / steady ms, covered):" % (top, label))
        for r in sorted((r for r in ok if r[key] != "-"), key=lambda r: -float(r[key]))[:top]:
            print("    %9s %9s  %5s  %s" % (r["first_ms"], r["steady_ms"], r["covered"], r["name"]))
    print()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("results")
    ap.add_argument("--covering", action="append", default=[])
    ap.add_argument("--top", type=int, default=10)
    ap.add_argument("--merged", help="write the merged results here (TSV, as the runs')")
    args = ap.parse_args()

    rows = read(args.results)
    print_outcomes(rows)
    for r in rows:
        if r["outcome"] in ("crash", "timeout", "drawerror"):
            print("  %s (%s, %s): %s" % (r["name"], r["outcome"], r["phase"], r["log"]))
    print()
    distribution("as given (uniforms at 0)", rows, args.top)

    merged = list(rows)
    for path in args.covering:
        again = {r["name"]: r for r in read(path)}
        print("%s: %d programs run again" % (path, len(again)))
        outcomes = collections.Counter(r["outcome"] for r in again.values())
        print("  " + ", ".join("%s %d" % kv for kv in sorted(outcomes.items())))
        for r in again.values():
            if r["outcome"] in ("crash", "timeout", "drawerror"):
                print("  %s (%s, %s): %s" % (r["name"], r["outcome"], r["phase"], r["log"]))
        print()
        distribution("the same programs, run again (%s)" % path, list(again.values()), args.top)
        merged = [again[r["name"]] if r["name"] in again and covered(again[r["name"]]) > covered(r) else r
                  for r in merged]
    if args.covering:
        distribution("each program as it covered most of the view", merged, args.top)
    if args.merged:
        with open(args.merged, "w", encoding="utf-8", newline="") as f:
            out = csv.DictWriter(f, fieldnames=list(rows[0].keys()), delimiter="\t", quoting=csv.QUOTE_NONE,
                                 quotechar=None, escapechar=None, lineterminator="\n")
            out.writeheader()
            out.writerows(merged)

if __name__ == "__main__":
    main()
