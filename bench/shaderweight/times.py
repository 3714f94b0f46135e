#!/usr/bin/env python3
"""Measures the processor time of the driver's GLSL preprocessor (Mesa's, through
ShaderFormMeasure) against the macro bound, and of the weighing helper's front end against its
budget (both through ShaderWeighMeasure), and prints the rates.

usage: times.py [--runs 5] [--only REGEX]

The forms put their macros in "#if" lines, so that the driver's compiler gets an empty program and
the processor time of a compile is the preprocessor's; a few forms in the program's text, each
beside its twin with the macros written out, show the same in the text the compiler reads. Each
form is compiled --runs times in fresh processes, and the least processor time is taken (the run
the machine disturbed least), less that of the empty program. The bound's figures of each form:
the tokens handled beyond reading the text once, the macro names met, and the entries read
in the driver's list of macros being expanded. The rates are fitted by least squares over the
"#if" forms; the table then sets each form's time beside the bound's (its rates doubled), which
should be at least twice it.

The front end's forms are programs of the sizes the weigher accepts, each weighed in a fresh
process (after a small program of its version has made the front end's tables, which the helper
does not charge to a stage): the least processor time of the runs beside the budget the helper
gives the stage (OSGShaderSourceWeight.cpp), which should hold it on a machine twice as slow with
room to spare, and the time per token of the bound's work.
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
WORK = os.path.join(HERE, 'work', 'times')
BENCH = os.path.join(os.environ.get('BUILD_DIR', os.path.join(HERE, '..', '..', 'build')), 'bench')


def if_lines(expression, lines):
    return ''.join('#if %s > 0\n#endif\n' % expression for _ in range(lines))


def chain(n):
    return '#define M0 1\n' + ''.join('#define M%d M%d\n' % (k, k - 1) for k in range(1, n))


def fchain(n):
    return '#define F0(x) x\n' + ''.join('#define F%d(x) F%d(x)\n' % (k, k - 1) for k in range(1, n))


def plus(term, count):
    return '+'.join([term] * count)


# name -> the text between "#version 120" and main.
FORMS = {
    # A chain of N macros, each naming the one before, used K times on each of L lines.
    'chain 2 x 100 x 5000': chain(2) + if_lines(plus('M1', 100), 5000),
    'chain 10 x 100 x 1000': chain(10) + if_lines(plus('M9', 100), 1000),
    'chain 100 x 100 x 100': chain(100) + if_lines(plus('M99', 100), 100),
    'chain 300 x 100 x 20': chain(300) + if_lines(plus('M299', 100), 20),
    'chain 1000 x 10 x 20': chain(1000) + if_lines(plus('M999', 10), 20),
    'chain 2000 x 10 x 5': chain(2000) + if_lines(plus('M1999', 10), 5),
    # The same through function-like macros.
    'function chain 100 x 100 x 50': fchain(100) + if_lines(plus('F99(1)', 100), 50),
    'function chain 1000 x 10 x 10': fchain(1000) + if_lines(plus('F999(1)', 10), 10),
    # A macro of T terms used once on each of L lines.
    'body 1000 x 1000': '#define B (%s)\n' % plus('1', 1000) + if_lines('B', 1000),
    'body 100 x 10000': '#define B (%s)\n' % plus('1', 100) + if_lines('B', 10000),
    # An argument of T terms put in P times, on each of L lines.
    'argument 1000 x 1 x 1000': '#define G(x) (x)\n' + if_lines('G(%s)' % plus('1', 1000), 1000),
    'argument 100 x 4 x 2000': '#define G(x) (x+x+x+x)\n' + if_lines('G(%s)' % plus('1', 100), 2000),
}

# Forms in the program's text: (macro version, twin with the macros written out).
HEAD = 'uniform float a;\n'


def in_text(definitions, use, written, count):
    def body(term):
        return ''.join('r += %s;\n' % plus(term, min(50, count - i)) for i in range(0, count, 50))
    return (HEAD + definitions + 'void main() { float r = 0.0;\n' + body(use) + 'gl_FragColor = vec4(r); }\n',
            HEAD + 'void main() { float r = 0.0;\n' + body(written) + 'gl_FragColor = vec4(r); }\n')


TEXT_FORMS = {
    'text: chain 1000 x 1000': in_text(chain(1000).replace('M0 1', 'M0 a'), 'M999', 'a', 1000),
    'text: chain 50 x 100000': in_text(chain(50).replace('M0 1', 'M0 a'), 'M49', 'a', 100000),
    'text: function chain 300 x 3000': in_text(fchain(300), 'F299(a)', 'a', 3000),
}


FRONT_HEAD = '#version 130\nuniform float a; uniform float u; uniform float w;\n'


def in_main(body, result='r'):
    return FRONT_HEAD + 'void main() {\n' + body + 'gl_FragColor = vec4(%s);\n}\n' % result


FRONT_FORMS = {
    'sum of 100,000 terms': lambda: in_main('float r = a' + '+a' * 99999 + ';\n'),
    'sum of 600,000 terms': lambda: in_main('float r = a' + '+a' * 599999 + ';\n'),
    '100,000 chained statements': lambda: in_main('float b0 = a;\n' + ''.join(
        'float b%d = b%d*u+w;\n' % (i, i - 1) for i in range(1, 100001)), 'b100000'),
    '200,000 statements in place': lambda: in_main('float r = a;\n' + 'r = r*u+w;\n' * 200000),
    '50,000 functions': lambda: FRONT_HEAD + ''.join('float g%d(float x) { return x*u+w; }\n' % i
                                                     for i in range(50000)) + 'void main() { gl_FragColor = vec4(g0(a)); }\n',
    '100,000 calls': lambda: FRONT_HEAD + 'float f(float x) { return x*u+w; }\n' + in_main(
        'float r = a;\n' + 'r = f(r);\n' * 100000)[len(FRONT_HEAD):],
    '100,000 macro invocations': lambda: FRONT_HEAD + '#define B(x) (x*u+w)\n' + in_main(
        'float r = a;\n' + 'r = B(r);\n' * 100000)[len(FRONT_HEAD):],
    'macro chain 800 x 900': lambda: in_text(chain(800).replace('M0 1', 'M0 a'), 'M799', 'a', 900)[0].replace(
        HEAD, FRONT_HEAD, 1),
}


def front_end(runs, only):
    print('%-30s %10s %10s %9s %9s %6s %12s' % ('front end: form', 'work', 'met', 'weigh s', 'budget s', 'ratio',
                                                 'us per work'))
    paths = {name: write('front ' + name, make()) for name, make in FRONT_FORMS.items() if re.search(only, name)}
    best = {}
    for _ in range(runs):
        for name, path in paths.items():
            out = subprocess.run([os.path.join(BENCH, 'ShaderWeighMeasure'), 'frag', path, '1'], capture_output=True,
                                 text=True).stdout
            b = fields(out)
            b['weigh_cpu'] = min(b.get('weigh_cpu', float('inf')), best.get(name, {}).get('weigh_cpu', float('inf')))
            best[name] = b
    for name, b in best.items():
        print('%-30s %10d %10d %9.3f %9.3f %6.2f %12.3f' % (name, b['work'], b['expansions'], b['weigh_cpu'],
                                                             b['budget_seconds'], b['budget_seconds'] / b['weigh_cpu'],
                                                             1e6 * b['weigh_cpu'] / (b['work'] + b['expansions'])))


def program(between):
    return '#version 120\n' + between + 'void main() { gl_FragColor = vec4(1.0); }\n'


def write(name, text):
    path = os.path.join(WORK, re.sub(r'[^A-Za-z0-9]+', '_', name) + '.frag')
    with open(path, 'w') as f:
        f.write(text)
    return path


def fields(line):
    return {k: float(v) for k, v in re.findall(r'(\w+)=([-0-9.e]+)', line)}


def driver_seconds(path):
    out = subprocess.run([os.path.join(BENCH, 'ShaderFormMeasure'), 'mesa', 'frag', path], capture_output=True,
                         text=True).stdout
    return fields(out).get('cpu_compile', float('inf'))


def bound(path):
    out = subprocess.run([os.path.join(BENCH, 'ShaderWeighMeasure'), 'frag', path], capture_output=True,
                         text=True).stdout
    b = fields(out)
    b['copied'] = max(0.0, b['work'] - b['written'])
    return b


def fit(rows):
    """Least squares of seconds = a*copied + b*expansions + c*scans (normal equations)."""
    keys = ['copied', 'expansions', 'scans']
    m = [[sum(r[i] * r[j] for r in rows) for j in keys] for i in keys]
    v = [sum(r[i] * r['seconds'] for r in rows) for i in keys]
    # Gaussian elimination, 3 x 3.
    for col in range(3):
        pivot = max(range(col, 3), key=lambda r: abs(m[r][col]))
        m[col], m[pivot] = m[pivot], m[col]
        v[col], v[pivot] = v[pivot], v[col]
        for r in range(3):
            if r != col and m[col][col] != 0:
                f = m[r][col] / m[col][col]
                m[r] = [x - f * y for x, y in zip(m[r], m[col])]
                v[r] -= f * v[col]
    return {k: v[i] / m[i][i] for i, k in enumerate(keys)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--only', default='')
    args = parser.parse_args()
    os.makedirs(WORK, exist_ok=True)
    # name -> (program, twin or None)
    programs = {'empty': (write('empty', program('')), None)}
    for name, between in FORMS.items():
        if re.search(args.only, name):
            programs[name] = (write(name, program(between)), None)
    for name, (macros, twin) in TEXT_FORMS.items():
        if re.search(args.only, name):
            programs[name] = (write(name, '#version 120\n' + macros), write(name + ' twin', '#version 120\n' + twin))
    # The runs of all forms in turn, so that a quiet moment of the machine serves each.
    best = {}
    for _ in range(args.runs):
        for name, paths in programs.items():
            for path in paths:
                if path is not None:
                    best[path] = min(best.get(path, float('inf')), driver_seconds(path))
    empty = best[programs['empty'][0]]
    print('empty program: %.3f s' % empty)
    print('%-34s %10s %10s %12s %9s %9s %6s' % ('form', 'handled', 'met', 'entries', 'driver s', 'bound s',
                                                'ratio'))
    rows = []
    for name, (path, twin) in programs.items():
        if name == 'empty':
            continue
        b = bound(path)
        b['seconds'] = best[path] - (best[twin] if twin is not None else empty)
        b['name'] = name
        rows.append(b)
        print('%-34s %10d %10d %12d %9.3f %9.3f %6.2f' % (name, b['copied'], b['expansions'], b['scans'],
                                                           b['seconds'], b['preprocessor_seconds'],
                                                           b['preprocessor_seconds'] / max(b['seconds'], 1e-3)))
    isolated = [r for r in rows if not r['name'].startswith('text:')]
    if len(isolated) >= 3:
        rates = fit(isolated)
        print('fitted: %.3g s per token handled, %.3g s per name met, %.3g s per entry read' %
              (rates['copied'], rates['expansions'], rates['scans']))
    print()
    front_end(args.runs, args.only)


if __name__ == '__main__':
    sys.exit(main())
