"""What the corpus summaries share: the programs' result tables (tab-separated, written unquoted
by the corpus programs, a line per program) and the figures taken from them."""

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
