#!/usr/bin/env python3
"""Sums up library_trial.cpp's runs against mesa_trial.cpp's plain figures.

usage: python3 library_summary.py PLAIN.tsv LABEL=RUN.tsv [LABEL=RUN.tsv ...]

PLAIN.tsv is ShaderCorpusTrial's (trial.tsv), each RUN.tsv ShaderCorpusLibraryTrial's, its label
the room of its trials in MiB ("1024=work/library-1024.tsv"). For each run:

1. Refusals. A program the plain run compiled, linked and drew within the trial's bounds (its
   processor time at most the trial's 30 s, its resident growth within the room) and that the
   trial refused is a fault of the trial: their count must be 0. Every refusal is listed with the
   trial's reason and what the plain run saw, marked "expected" where the plain run crashed, timed
   out or passed a bound. A child that crashed (the window's driver, past a trial that let the
   program through) is listed too.
2. Cost. For each program both drew: (the trial's processor time + this process's frame) / the
   plain compile, link and first draw; the distribution, the ratio of the sums, and the same with
   the helper's own clock (to the nanosecond, with what it did after the frame). The helper's start
   is apart: its processor time from its start to the end of the first frame, less that frame's
   trial.
"""

import sys

from corpus_tables import number, percentile, table
from corpus_tables import read_by_name as read

TRIAL_SECONDS = 30.0




def plain_verdict(plain, room_kib):
    """Whether the plain run drew the program within the bounds, and what it saw otherwise."""
    if plain is None:
        return False, "not in the plain run"
    outcome = plain["outcome"]
    cpu = number(plain["cpu_ms"])
    growth = number(plain["growth_kib"])
    if outcome == "ok":
        if cpu is not None and cpu > TRIAL_SECONDS * 1e3:
            return False, "plain: drew in %.1f s, past %g s" % (cpu / 1e3, TRIAL_SECONDS)
        if growth is not None and growth > room_kib:
            return False, "plain: drew, grew %.0f MiB, past the room" % (growth / 1024)
        return True, "plain: drew in %.0f ms, grew %.1f MiB" % (cpu or 0, (growth or 0) / 1024)
    log = plain.get("log", "")
    return False, "plain: %s at %s (%s)" % (outcome, plain["phase"], log[:160])


def refusals(label, plain, run):
    room_kib = float(label) * 1024
    print("## Room %s MiB: refusals\n" % label)
    outcomes = {}
    for row in run.values():
        outcomes[row["outcome"]] = outcomes.get(row["outcome"], 0) + 1
    table(sorted(outcomes.items()), ["outcome", "programs"])
    print()
    faults, listed = [], []
    for name, row in sorted(run.items()):
        if row["outcome"] not in ("refused", "crash", "timeout"):
            continue
        within, seen = plain_verdict(plain.get(name), room_kib)
        if row["outcome"] == "refused" and within:
            faults.append(name)
        kind = "FAULT" if within else "expected"
        reason = row["why"] if row["outcome"] == "refused" else "%s: %s" % (row["outcome"], row["log"])
        listed.append((name, kind, reason, seen))
    drawn_within = sum(1 for name in run if plain_verdict(plain.get(name), room_kib)[0])
    print("Programs the plain run drew within %g s and %s MiB: %d; of them refused by the trial: %d\n"
          % (TRIAL_SECONDS, label, drawn_within, len(faults)))
    for name, kind, reason, seen in listed:
        print("- %s [%s]\n  trial: %s\n  %s" % (name, kind, reason, seen))
    print()


def describe(values, unit=""):
    return ["%.2f%s" % (percentile(values, 50), unit), "%.2f%s" % (percentile(values, 90), unit),
            "%.2f%s" % (percentile(values, 99), unit), "%.2f%s" % (max(values), unit)]


def cost(label, plain, run):
    print("## Room %s MiB: cost\n" % label)
    pairs = []
    for name, row in run.items():
        p = plain.get(name)
        if row["outcome"] != "drawn" or p is None or p["outcome"] != "ok":
            continue
        base = number(p["cpu_ms"])
        trial, own, helper, after = (number(row[k]) for k in ("trial_ms", "own_ms", "helper_ms",
                                                               "helper_after_ms"))
        if base is None or trial is None or own is None or base <= 0:
            continue
        pairs.append((name, base, trial, own, helper, after, number(row["frame3_ms"])))
    if not pairs:
        print("no program drew in both runs\n")
        return
    ratio = [(t + o) / b for _, b, t, o, _, _, _ in pairs]
    clocked = [(h + a + o) / b for _, b, _, o, h, a, _ in pairs if h is not None and a is not None]
    rows = [["trial + own frame (spentSeconds)"] + describe(ratio)
            + ["%.3f" % (sum(t + o for _, _, t, o, _, _, _ in pairs) / sum(b for _, b, *_ in pairs))]]
    full = [p for p in pairs if p[4] is not None and p[5] is not None]
    rows.append(["helper's clock + after + own frame"] + describe(clocked)
                + ["%.3f" % (sum(h + a + o for _, _, _, o, h, a, _ in full) / sum(b for _, b, *_ in full))])
    print("%d programs drawn in both runs\n" % len(pairs))
    table(rows, ["cost / plain", "median", "90th", "99th", "max", "sum / sum"])
    print()
    parts = [
        ["plain compile + link + first draw (mesa_trial)", [p[1] for p in pairs]],
        ["trial (spentSeconds)", [p[2] for p in pairs]],
        ["this process's frame", [p[3] for p in pairs]],
        ["a later frame (the frame's own overhead)", [p[6] for p in pairs if p[6] is not None]],
        ["helper over the frame (its clock)", [p[4] for p in pairs if p[4] is not None]],
        ["helper after the frame", [p[5] for p in pairs if p[5] is not None]],
    ]
    table([[n] + describe(v, " ms") + ["%.1f s" % (sum(v) / 1e3)] for n, v in parts],
          ["processor time", "median", "90th", "99th", "max", "sum"])
    print()
    starts = [number(r["start_ms"]) for r in run.values() if number(r["start_ms"]) is not None]
    warms = [number(r["warm_trial_ms"]) for r in run.values() if number(r["warm_trial_ms"]) is not None]
    table([["helper's start and context (once a run)"] + describe(starts, " ms"),
           ["the first frame's trial (warming program)"] + describe(warms, " ms")],
          ["kept apart", "median", "90th", "99th", "max"])
    print()
    print("Highest ratios:\n")
    top = sorted(pairs, key=lambda p: -(p[2] + p[3]) / p[1])[:15]
    table([[n, "%.2f" % ((t + o) / b), "%.1f" % b, "%.1f" % t, "%.1f" % o] for n, b, t, o, *_ in top],
          ["program", "ratio", "plain ms", "trial ms", "own ms"])
    print()


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    plain = read(sys.argv[1])
    for arg in sys.argv[2:]:
        label, _, path = arg.partition("=")
        run = read(path)
        refusals(label, plain, run)
        cost(label, plain, run)
    return 0


if __name__ == "__main__":
    sys.exit(main())
