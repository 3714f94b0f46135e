#!/usr/bin/env python3
"""Sets the weigher's verdicts (ShaderCorpusWeigh's output) beside the driver's (mesa_compile's
results.tsv): how many stages the driver compiles, how many of those the weigher refuses and why,
and the heaviest weights of the stages it accepts.

usage: python3 compare.py results.tsv weights.tsv
"""

import collections
import csv
import sys


def rows(path):
    with open(path, encoding="utf-8", errors="replace", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def main():
    driver = collections.defaultdict(list)
    for r in rows(sys.argv[1]):
        driver[(r["name"], r["stage"])].append(r)
    weights = rows(sys.argv[2])
    compiled = refused = 0
    per_source = collections.Counter()
    reasons = collections.Counter()
    examples = {}
    accepted = []
    for w in weights:
        results = driver.get((w["name"], w["stage"]), [])
        if not results or not all(r["compiled"] == "1" for r in results):
            continue
        compiled += 1
        if w["refused"] == "1":
            refused += 1
            per_source[w["name"].split("/")[0]] += 1
            reason = w["why"].split(" (")[0][:100]
            reasons[reason] += 1
            examples.setdefault(reason, w["name"])
        else:
            accepted.append((int(w["stack_bytes"]), int(w["nodes"]), w["name"], w["stage"],
                             int(w.get("temporary_components") or 0), int(w.get("other_components") or 0)))
    print("stages the driver compiles: %d; of them refused by the weigher: %d %s"
          % (compiled, refused, dict(per_source)))
    for reason, count in reasons.most_common():
        print("  %5d  %s   (e.g. %s)" % (count, reason, examples[reason]))
    print("heaviest accepted stages (stack bytes beyond the base, nodes):")
    for stack, nodes, name, stage, _, _ in sorted(accepted, reverse=True)[:10]:
        print("  %10d %8d  %s %s" % (stack, nodes, name, stage))
    print("accepted stages whose arrays hold the most components (in variables they write, in others):")
    for temporary, other, name, stage in sorted(((a[4], a[5], a[2], a[3]) for a in accepted), reverse=True)[:5]:
        print("  %10d %8d  %s %s" % (temporary, other, name, stage))
    for other, temporary, name, stage in sorted(((a[5], a[4], a[2], a[3]) for a in accepted), reverse=True)[:5]:
        print("  %10d %8d  %s %s" % (temporary, other, name, stage))


if __name__ == "__main__":
    main()
