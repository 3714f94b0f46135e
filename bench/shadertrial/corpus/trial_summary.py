#!/usr/bin/env python3
"""Sums up ShaderCorpusTrial's results: how many programs compiled, linked and drew; the median,
the 99th percentile and the maximum of the processor time and of the memory growth of those that
drew; the heaviest programs by each; and every program that crashed the driver or ran out of time.

usage: python3 trial_summary.py results.tsv [--top 20]
"""

import argparse
import collections

from corpus_tables import percentile, print_outcomes, read_rows


def source(name):
    return name.split("/", 1)[0]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("results")
    ap.add_argument("--top", type=int, default=20)
    args = ap.parse_args()

    rows = read_rows(args.results)

    print_outcomes(rows)
    print()
    print("by source (ok / compile / link / drawerror / crash / timeout):")
    by_source = collections.defaultdict(collections.Counter)
    for r in rows:
        by_source[source(r["name"])][r["outcome"]] += 1
    for s, c in sorted(by_source.items()):
        print("  %-10s %5d / %5d / %5d / %5d / %5d / %5d" %
              (s, c["ok"], c["compile"], c["link"], c["drawerror"], c["crash"], c["timeout"]))

    drew = [r for r in rows if r["outcome"] == "ok"]
    if not drew:
        return
    cpu = [float(r["cpu_ms"]) for r in drew]
    growth = [int(r["growth_kib"]) / 1024.0 for r in drew]
    plain = [float(r["compile_ms"]) + float(r["link_ms"]) for r in drew]
    stack = [max(int(r["stack_compile_kib"]), int(r["stack_link_kib"]), int(r["stack_draw_kib"])) / 1024.0
             for r in drew]
    print()
    print("programs that compiled, linked and drew without error: %d" % len(drew))
    print("  %-38s %10s %10s %10s" % ("", "median", "99th pct", "maximum"))
    for label, values in (("processor time, compile+link+draw (ms)", cpu),
                          ("  of it compile+link alone (ms)", plain),
                          ("resident growth (MiB)", growth),
                          ("compiler stack, deepest phase (MiB)", stack)):
        print("  %-38s %10.2f %10.2f %10.2f" % (label, percentile(values, 50), percentile(values, 99), max(values)))
    tame = [r for r in drew if "explosion" not in r["name"]]
    if len(tame) < len(drew):
        print("  maxima without piglit's explosion tests (%d of them): %.2f ms, %.2f MiB" %
              (len(drew) - len(tame), max(float(r["cpu_ms"]) for r in tame),
               max(int(r["growth_kib"]) for r in tame) / 1024.0))
    unlinked = [r for r in rows if r["outcome"] == "link"]
    if unlinked:
        print("  the %d that compiled and did not link, at most: compile+link %.2f ms, %.2f MiB" %
              (len(unlinked), max(float(r["compile_ms"]) + float(r["link_ms"]) for r in unlinked),
               max(int(r["growth_kib"]) for r in unlinked) / 1024.0))
    setup_cpu = [float(r["setup_cpu_ms"]) for r in drew]
    setup_kib = [int(r["setup_kib"]) / 1024.0 for r in drew]
    base_kib = [int(r["base_kib"]) / 1024.0 for r in drew]
    print("  each child before its program (median): set-up %.0f ms of processor time, +%.1f MiB resident,"
          " baseline %.1f MiB" % (percentile(setup_cpu, 50), percentile(setup_kib, 50), percentile(base_kib, 50)))

    def table(title, key):
        print()
        print(title)
        print("  %10s %10s %10s %10s %10s %10s  %s" %
              ("cpu_ms", "compile", "link", "draw", "growth_MiB", "stack_MiB", "name"))
        for r in sorted(drew, key=key, reverse=True)[:args.top]:
            st = max(int(r["stack_compile_kib"]), int(r["stack_link_kib"]), int(r["stack_draw_kib"])) / 1024.0
            print("  %10.1f %10.1f %10.1f %10.1f %10.1f %10.2f  %s" %
                  (float(r["cpu_ms"]), float(r["compile_ms"]), float(r["link_ms"]), float(r["draw_ms"]),
                   int(r["growth_kib"]) / 1024.0, st, r["name"]))

    table("heaviest by processor time:", lambda r: float(r["cpu_ms"]))
    table("heaviest by resident growth:", lambda r: int(r["growth_kib"]))

    bad = [r for r in rows if r["outcome"] in ("crash", "timeout", "drawerror")]
    if bad:
        print()
        print("crashes, time-outs and draw errors:")
        for r in bad:
            print("  %-9s %-8s %s: %s" % (r["outcome"], r["phase"], r["name"], r["log"]))


if __name__ == "__main__":
    main()
