#!/usr/bin/env python3
"""The driver's stack per node of each kind of the front end's tree, from the measured forms
(data.csv, made by run.py): for each form, its stack per level shared by the nodes its tree grows
by per level (or, for a chain through variables, the nodes its values take along); for each kind
the largest over its forms. Prints them as the cases of the scene
graph's table (Libs/SceneGraph/src/State/internal/OSGShaderCompilerRates.h holds them doubled).

usage: python3 rates.py [data.csv] [--cpp]
--cpp prints them as the table's rows ({glslang::EOpX, bytes}).
"""

import collections
import csv
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import report  # noqa: E402


def main():
    args = [a for a in sys.argv[1:] if a != "--cpp"]
    cpp = "--cpp" in sys.argv[1:]
    path = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "data.csv")
    by_form = collections.defaultdict(list)
    for row in csv.DictReader(open(path)):
        by_form[row["form"]].append(row)
    rates = collections.defaultdict(list)
    for form, rows in sorted(by_form.items()):
        res = report.analyse(rows)
        if "stack" not in res or "tree_ops" not in res or math.isnan(res["stack"]):
            continue
        ops = [(k, d) for k, d in res["tree_ops"] if k >= 0]
        if sum(d for _, d in ops) < 0.5:
            # A chain through variables: the nodes the values take along.
            ops = [(k, d) for k, d in res.get("flow_ops", []) if k >= 0]
        nodes = sum(d for _, d in ops)
        if not ops or nodes < 0.5:
            continue
        # Nodes of several kinds per level share the level's stack.
        for k, d in ops:
            rates[report.NAMES[k]].append((res["stack"] / nodes, form))
    for name, values in sorted(rates.items(), key=lambda kv: -max(kv[1])[0]):
        rate, form = max(values)
        if cpp:
            print("    {%s, %d}, // %s" % (name, math.ceil(rate), form))
        else:
            print("%-28s %6.0f   (%s; %d forms)" % (name, math.ceil(rate), form, len(values)))


if __name__ == "__main__":
    main()
