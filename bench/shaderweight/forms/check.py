#!/usr/bin/env python3
"""Weighs every measured form as the scene graph weighs a program (ShaderCorpusWeigh, built with the
tree) and sets the weight beside what the driver took (data.csv): per form, the weight's growth
per level over the stack's, between its two largest sizes that compiled; the forms the weigher
keeps flatter than the driver did are listed first, then the spread of the rest.

usage: python3 check.py [--only REGEX] [--csv data.csv]
"""
import argparse
import collections
import csv
import os
import re
import subprocess
import sys
import tempfile

import forms

HERE = os.path.dirname(os.path.abspath(__file__))
WEIGH = os.path.join(os.environ.get('BUILD_DIR', os.path.join(HERE, '..', '..', '..', 'build')), 'bench',
                     'ShaderCorpusWeigh')
STAGES = {'frag': 'fragment', 'vert': 'vertex', 'geom': 'geometry'}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--only', default='.')
    ap.add_argument('--csv', default=os.path.join(HERE, 'data.csv'))
    a = ap.parse_args()
    sizes = collections.defaultdict(dict)
    for r in csv.DictReader(open(a.csv)):
        if r['status'] == 'ok' and re.search(a.only, r['form']) and r['form'] in forms.FORMS:
            stack = max(float(r['stack_compile'] or 0), float(r['stack_link'] or 0))
            sizes[r['form']][int(r['n'])] = stack
    with tempfile.TemporaryDirectory() as work:
        listed = []
        for form, by_n in sorted(sizes.items()):
            if len(by_n) < 2:
                continue
            for n in sorted(by_n)[-2:]:
                stage, source, _ = forms.generate(form, n)
                path = os.path.join(work, '%s_%d.%s' % (form, n, stage))
                with open(path, 'w') as fh:
                    fh.write(source)
                listed.append('%s@%d\t%s\t%s\n' % (form, n, STAGES[stage], path))
        programs = os.path.join(work, 'programs.tsv')
        with open(programs, 'w') as fh:
            fh.writelines(listed)
        out = subprocess.run([WEIGH, programs], capture_output=True, text=True, check=True).stdout
    weights = {}
    for r in csv.DictReader(out.splitlines(), delimiter='\t'):
        form, n = r['name'].split('@')
        weights[(form, int(n))] = (float(r['stack_bytes']), r['refused'] == '1')
    ratios = []
    for form, by_n in sorted(sizes.items()):
        if len(by_n) < 2:
            continue
        n1, n2 = sorted(by_n)[-2:]
        grown = by_n[n2] - by_n[n1]
        if grown < 50 * (n2 - n1):
            continue  # the driver keeps the form flat: nothing to weigh against
        w1, w2 = weights[(form, n1)][0], weights[(form, n2)][0]
        ratios.append(((w2 - w1) / grown, form, grown / (n2 - n1), (w2 - w1) / (n2 - n1)))
    ratios.sort()
    print('%d forms that grow the driver\'s stack; weight per level over the driver\'s:' % len(ratios))
    for ratio, form, stack, weight in ratios:
        if ratio < 1.995:
            print('  %-32s %5.2f   (driver %6.0f B a level, weight %6.0f)' % (form, ratio, stack, weight))
    rest = [r for r in ratios if r[0] >= 1.995]
    if rest:
        print('  the other %d: %.2f to %.2f' % (len(rest), rest[0][0], rest[-1][0]))
    return 0 if all(r[0] >= 1 for r in ratios) else 1


if __name__ == '__main__':
    sys.exit(main())
