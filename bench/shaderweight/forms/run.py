#!/usr/bin/env python3
"""Runs the forms of forms.py through ./measure and appends the results to data.csv.

usage: run.py [--only REGEX] [--jobs 3] [--csv data.csv] [--sizes 500,1500] [--draw]

Each (form, N) is one fresh process for Mesa and one for glslang. Rows already in the CSV are
not run again. Sizes of a form run in ascending order; a size is skipped when the previous one,
extrapolated quadratically, would pass 4 GiB of resident memory or 120 s of processor time.
When the largest size fails to compile (Mesa's parser gives up on deep nesting of parentheses),
2500 and then 2000 are tried instead. Every process runs under RLIMIT_CPU = 120 s and
RLIMIT_AS = 7 GiB (1.5 GiB of driver mappings, 1 GiB of reserved stack, the rest for the heap).
"""
import argparse
import csv
import math
import os
import re
import resource
import signal
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

import forms

HERE = os.path.dirname(os.path.abspath(__file__))
WORK = os.path.join(HERE, 'work')
# Built with the tree (bench/shaderweight/CMakeLists.txt) into the build folder's bench/.
MEASURE = os.path.join(os.environ.get('BUILD_DIR', os.path.join(HERE, '..', '..', '..', 'build')), 'bench',
                       'ShaderFormMeasure')
RSS_LIMIT_KIB = 4 << 20
CPU_LIMIT_S = 120
AS_LIMIT = 7 << 30

FIELDS = ['form', 'category', 'through', 'stage', 'n', 'status', 'compiled', 'linked', 'stack_compile',
          'stack_link', 'cpu_compile', 'cpu_link', 'rss_before', 'maxrss', 'stack_draw', 'cpu_draw', 'ast_ok', 'tree_depth', 'flow_depth',
          'nodes', 'glslang_stack', 'glslang_cpu', 'tree_path', 'flow_path', 'log']

lock = threading.Lock()


def limits():
    resource.setrlimit(resource.RLIMIT_CPU, (CPU_LIMIT_S, CPU_LIMIT_S + 5))
    resource.setrlimit(resource.RLIMIT_AS, (AS_LIMIT, AS_LIMIT))
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def run_tool(args):
    try:
        p = subprocess.run(args, capture_output=True, text=True, preexec_fn=limits, timeout=900)
    except subprocess.TimeoutExpired:
        return None, 'timeout', ''
    out = {}
    log = ''
    for line in p.stdout.splitlines():
        if line.startswith('log='):
            log = line[4:]
        else:
            for m in re.finditer(r'(\w+)=(\S*)', line):
                out[m.group(1)] = m.group(2)
    if p.returncode < 0:
        sig = -p.returncode
        name = {signal.SIGXCPU: 'cpu_limit', signal.SIGKILL: 'killed', signal.SIGSEGV: 'segv',
                signal.SIGABRT: 'abort'}.get(sig, 'signal%d' % sig)
        return out or None, name, (log or p.stderr[-300:]).replace('\n', ' ')
    if p.returncode != 0 or not out:
        return out or None, 'exit%d' % p.returncode, (log or p.stderr[-300:]).replace('\n', ' ')
    return out, 'ok', log


def measure_one(name, n):
    f = forms.FORMS[name]
    stage, src, vsrc = forms.generate(name, n)
    base = os.path.join(WORK, '%s_%d' % (name, n))
    path = base + '.' + stage
    with open(path, 'w') as fh:
        fh.write(src)
    args = [MEASURE, 'mesa', stage, path]
    if vsrc:
        with open(base + '.vs.vert', 'w') as fh:
            fh.write(vsrc)
        args.append(base + '.vs.vert')
    row = dict(form=name, category=f['cat'], through=f['through'], stage=stage, n=n)
    out, status, log = run_tool(args)
    if out:
        for k in ('compiled', 'linked', 'stack_compile', 'stack_link', 'cpu_compile', 'cpu_link', 'rss_before', 'maxrss',
                  'stack_draw', 'cpu_draw'):
            row[k] = out.get(k, '')
    if status == 'ok':
        if out.get('compiled') != '1':
            status = 'compile_error'
        elif out.get('linked') != '1':
            status = 'link_error'
    row['status'] = status
    row['log'] = log[:300]
    aout, astatus, alog = run_tool([MEASURE, 'ast', stage, path])
    if aout:
        row['ast_ok'] = aout.get('ok', '')
        for k in ('tree_depth', 'flow_depth', 'nodes', 'glslang_stack', 'glslang_cpu', 'tree_path', 'flow_path'):
            row[k] = aout.get(k, '')
    if astatus != 'ok' or (aout and aout.get('ok') != '1'):
        row['ast_ok'] = row.get('ast_ok') or '0'
        row['log'] = (row['log'] + ' | glslang: ' + astatus + ' ' + alog)[:400]
    return row


def fmt(row):
    return '%-34s n=%-5s %-13s stack=%s/%s cpu=%s/%s rss=%s tree=%s flow=%s' % (
        row['form'], row['n'], row['status'], row.get('stack_compile'), row.get('stack_link'),
        row.get('cpu_compile'), row.get('cpu_link'), row.get('maxrss'), row.get('tree_depth'), row.get('flow_depth'))


def record(row, writer, fh):
    with lock:
        writer.writerow(row)
        fh.flush()
        print(fmt(row), flush=True)


def predict(oks, n):
    """Extrapolates (maxrss KiB, cpu s) of the ok runs to size n, growing at least quadratically."""
    last = oks[-1]
    grow = lambda r: (float(r['maxrss']) - float(r['rss_before']),
                      float(r['cpu_compile']) + float(r['cpu_link']) + float(r.get('cpu_draw') or 0))
    lr, lc = grow(last)
    er = ec = 2.0
    if len(oks) >= 2:
        pr, pc = grow(oks[-2])
        k = math.log(float(last['n']) / float(oks[-2]['n']))
        if pr > 1024 and lr > pr:
            er = max(er, math.log(lr / pr) / k)
        if pc > 0.05 and lc > pc:
            ec = max(ec, math.log(lc / pc) / k)
    t = n / float(last['n'])
    return float(last['rss_before']) + lr * t ** er, lc * t ** ec, er, ec


def run_form(name, done, writer, fh, sizes=None):
    f = forms.FORMS[name]
    sizes = list(sizes or f['sizes'])
    oks = []
    i = 0
    while i < len(sizes):
        n = sizes[i]
        i += 1
        if (name, n) in done:
            if done[(name, n)].get('status') == 'ok':
                oks.append(done[(name, n)])
            continue
        if oks:
            rss, cpu, er, ec = predict(oks, n)
            if rss > RSS_LIMIT_KIB or cpu > 0.8 * CPU_LIMIT_S:
                # the largest size that fits, if it adds a point well beyond the last one
                lastn = int(oks[-1]['n'])
                lo, hi = lastn, n
                while hi - lo > max(10, lastn // 20):
                    mid = (lo + hi) // 2
                    r2, c2, _, _ = predict(oks, mid)
                    if r2 > RSS_LIMIT_KIB or c2 > 0.8 * CPU_LIMIT_S:
                        hi = mid
                    else:
                        lo = mid
                record(dict(form=name, category=f['cat'], through=f['through'], stage='', n=n, status='skipped',
                            log='predicted maxrss %.0f MiB, cpu %.0f s (exponents %.1f, %.1f)' % (
                                rss / 1024, cpu, er, ec)), writer, fh)
                if lo >= lastn * 1.3 and (name, lo) not in done:
                    sizes = sizes[:i - 1] + [lo]
                    i -= 1
                    continue
                break
        row = measure_one(name, n)
        record(row, writer, fh)
        if row['status'] == 'ok':
            oks.append(row)
        elif i == len(sizes) and n >= 2500 and oks and row['status'] == 'compile_error':
            sizes += [s for s in (2500, 2000) if s < n and s > int(oks[-1]['n'])][:1]
        elif row['status'] not in ('ok', 'compile_error', 'link_error'):
            break  # a limit was hit: larger sizes would only hit it too


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--only', default='.')
    ap.add_argument('--jobs', type=int, default=3)
    ap.add_argument('--csv', default=os.path.join(HERE, 'data.csv'))
    ap.add_argument('--sizes', default='', help='comma-separated sizes instead of each form\'s own')
    ap.add_argument('--draw', action='store_true', help='also draw a point with each program (MEASURE_DRAW=1)')
    a = ap.parse_args()
    if a.draw:
        os.environ['MEASURE_DRAW'] = '1'
    os.makedirs(WORK, exist_ok=True)
    done = {}
    if os.path.exists(a.csv):
        with open(a.csv) as fh:
            for r in csv.DictReader(fh):
                done[(r['form'], int(r['n']))] = r
    new = not os.path.exists(a.csv)
    names = [x for x in forms.ORDER if re.search(a.only, x)]
    with open(a.csv, 'a', newline='') as fh:
        writer = csv.DictWriter(fh, FIELDS, extrasaction='ignore')
        if new:
            writer.writeheader()
        with ThreadPoolExecutor(max_workers=min(a.jobs, 3)) as ex:
            for fut in [ex.submit(run_form, nm, done, writer, fh, [int(x) for x in a.sizes.split(',') if x]) for nm in names]:
                fut.result()


if __name__ == '__main__':
    sys.exit(main())
