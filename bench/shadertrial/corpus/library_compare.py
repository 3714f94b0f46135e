#!/usr/bin/env python3
"""Sets two trees' library runs side by side against the same plain figures.

usage: python3 library_compare.py PLAIN.tsv OLD.tsv NEW.tsv [--limit 1.2]

PLAIN.tsv is ShaderCorpusTrial's (trial.tsv), OLD.tsv and NEW.tsv ShaderCorpusLibraryTrial's runs
of the same programs by an older and a newer tree (library_sample.sh makes them). Only the programs
the plain run and both trees drew are counted, so both trees' figures cover the same programs. For
each tree, (the trial's processor time + this process's frame) / the plain compile, link and first
draw, as library_summary.py has it: the median, the 90th and 99th percentiles, the maximum and the
ratio of the sums, for all, for piglit's generated vertex-input tests (.../execution/vs_in/) and
for the others; then NEW / OLD of the median and of the sum / sum, each against the limit. Then
the medians of the parts (plain, trial, own frame) in each tree.
"""

import argparse
import statistics
import sys

from corpus_tables import number, percentile, table
from corpus_tables import read_by_name as read


def drawn(run, name):
    row = run.get(name)
    if row is None or row["outcome"] != "drawn":
        return None
    trial, own = number(row["trial_ms"]), number(row["own_ms"])
    return None if trial is None or own is None else (trial, own)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("plain")
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--limit", type=float, default=1.2)
    args = parser.parse_args()
    plain, old, new = read(args.plain), read(args.old), read(args.new)

    # name -> (plain ms, (old trial, old own), (new trial, new own))
    both = {}
    for name, p in plain.items():
        base = number(p["cpu_ms"])
        if p["outcome"] != "ok" or base is None or base <= 0:
            continue
        o, n = drawn(old, name), drawn(new, name)
        if o is not None and n is not None:
            both[name] = (base, o, n)
    print("Programs in the plain run: %d; in the old run: %d, drawn %d; in the new run: %d, drawn %d; "
          "drawn in all three: %d\n" % (len(plain), len(old), sum(r["outcome"] == "drawn" for r in old.values()),
                                       len(new), sum(r["outcome"] == "drawn" for r in new.values()), len(both)))
    if not both:
        return 1

    groups = [("all", lambda n: True), ("vertex-input tests", lambda n: "/execution/vs_in/" in n),
              ("the others", lambda n: "/execution/vs_in/" not in n)]
    rows, verdicts = [], []
    for label, keep in groups:
        names = [n for n in both if keep(n)]
        if not names:
            continue
        figures = {}
        for tree, index in (("old", 1), ("new", 2)):
            ratio = [(both[n][index][0] + both[n][index][1]) / both[n][0] for n in names]
            total = sum(both[n][index][0] + both[n][index][1] for n in names) / sum(both[n][0] for n in names)
            figures[tree] = (percentile(ratio, 50), total)
            above = sum(r > 2.2 for r in ratio)
            rows.append([tree, "%s, %d" % (label, len(names)), "%.2f" % percentile(ratio, 50),
                         "%.2f" % percentile(ratio, 90), "%.2f" % percentile(ratio, 99), "%.2f" % max(ratio),
                         "%.3f" % total, above])
        verdicts.append((label, len(names), figures["new"][0] / figures["old"][0], figures["new"][1] / figures["old"][1]))
    table(rows, ["tree", "programs", "median", "90th", "99th", "max", "sum / sum", "above 2.2"])
    print()
    table([[label, count, "%.3f" % median, "yes" if median <= args.limit else "NO", "%.3f" % total,
            "yes" if total <= args.limit else "NO"] for label, count, median, total in verdicts],
          ["new / old", "programs", "of the median", "<= %g" % args.limit, "of sum / sum", "<= %g" % args.limit])
    print()

    parts = []
    for label, keep in groups:
        names = [n for n in both if keep(n)]
        if not names:
            continue
        parts.append([label, "%.1f" % statistics.median(both[n][0] for n in names)]
                     + ["%.1f" % statistics.median(both[n][i][k] for n in names) for i in (1, 2) for k in (0, 1)])
    table(parts, ["medians, ms", "plain", "old trial", "old frame", "new trial", "new frame"])
    print()
    changed = sorted(both, key=lambda n: -(sum(both[n][2]) / max(sum(both[n][1]), 1e-9)))[:10]
    print("Largest new / old per program:\n")
    table([[n, "%.2f" % (sum(both[n][2]) / max(sum(both[n][1]), 1e-9)), "%.1f" % both[n][0],
            "%.1f + %.1f" % both[n][1], "%.1f + %.1f" % both[n][2]] for n in changed],
          ["program", "new / old", "plain ms", "old trial + frame", "new trial + frame"])
    return 0


if __name__ == "__main__":
    sys.exit(main())
