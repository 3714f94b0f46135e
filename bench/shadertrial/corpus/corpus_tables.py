"""What the corpus summaries share: the programs' result tables (tab-separated, written unquoted
by the corpus programs, a line per program) and the figures taken from them."""

import collections
import csv
import math
import sys


def read_rows(path):
    """The table's rows, as dictionaries by column."""
    csv.field_size_limit(sys.maxsize)
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def read_by_name(path):
    """The table's rows by the program's name."""
    return {row["name"]: row for row in read_rows(path)}


def number(value):
    """The column's number, None where it holds none."""
    try:
        return float(value)
    except (TypeError, ValueError):
        return None


def percentile(values, p):
    """Nearest rank: the smallest value that p percent of the values do not exceed (nan for none)."""
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    return ordered[max(0, math.ceil(p / 100.0 * len(ordered)) - 1)]


def print_outcomes(rows):
    """How many programs there are and how many of each outcome, the usual ones first."""
    print("%d programs" % len(rows))
    outcomes = collections.Counter(r["outcome"] for r in rows)
    for outcome in ("ok", "compile", "link", "drawerror", "crash", "timeout"):
        print("  %-10s %5d" % (outcome, outcomes.pop(outcome, 0)))
    for outcome, n in outcomes.items():
        print("  %-10s %5d" % (outcome, n))


def table(rows, header):
    """Prints `rows` under `header` as a Markdown table."""
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))
