#!/usr/bin/env python3
"""The driver's rates, from the measured forms, as the scene graph's one table of them holds them
(Libs/SceneGraph/src/State/internal/OSGShaderDriverRates.h; the weigher takes each doubled).

From data.csv (run.py: forms nested N levels), the stack per level:
- each operator of the front end's tree: the stack of a level of each form whose tree grows by it,
  shared among the nodes the level adds (the tree's, or, for a chain through variables, the nodes
  its values take along); the largest share over its forms;
- the named forms no operator tells:
  BareTerms        +, * (scalars, vectors, a vector by a scalar), a constant index or a field:
                   forms whose levels hold only these; the tree weigher gives these operators this
                   rate, the operator rows hold none for them but EOpMul, the product of matrices
                   component by component (matrixCompMult)
  ExpressionTerms  an operation both of whose operands are expressions: the forms of category
                   'term' (a chain of X op (a*b), X op sin(a), ...)
  Selection        c ? a : b
  UnaryPlus        +a, which the front end drops
  FoldedCall       a call of a built-in function or a constructor of constants, which the front end
                   folds and the driver's parser holds as written: the forms of category 'folded',
                   per call and field a level holds as written
  Block, BareBlock, JumpNesting
                   the nesting of statements: the stack of a level of the forms in NESTING
  AnyConstructor   a constructor without a row: the most of the constructors' rows
  AnyOperation     an operation without a row, a call of a built-in function as the tokens tell
                   it, a call the driver does not inline: the most of the operators' rows
From declared.csv (run.py --draw --csv declared.csv: declarations of N components, the driver's
peak memory and processor time through its first draw), what a component adds: the slope over
the sizes of 1024 components and more, the most over the forms:
  TemporaryComponentBytes, TemporaryComponentMicroseconds
                   variables the program writes (locals, globals, parameters, constants): the
                   forms decl_local*, decl_global, decl_param, decl_const
  OtherComponentBytes, OtherComponentMicroseconds
                   uniforms outside blocks: decl_uniform, decl_uniform_const, decl_uniform_mat4
                   (blocks and buffers, decl_uniform_block and decl_buffer, cost nothing by
                   their size: the weigher leaves them out)

usage: python3 rates.py [--cpp | --write | --check] [--header H] [--data data.csv] [--declared declared.csv]
--cpp prints the table's rows as the header holds them ({glslang::EOpX, bytes}, // form); --write
writes them into the header, --check fails (printing the difference) unless it holds them.
"""

import argparse
import collections
import csv
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import report  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SELECTION = -3  # the measure's kind of a ?: node
TERM_OPS = {'EOpAdd', 'EOpMul', 'EOpVectorTimesScalar', 'EOpIndexDirect', 'EOpIndexDirectStruct'}
COMPONENTWISE = {'fn_matrixCompMult_x', 'fn_matrixCompMult_y'}
# Statements' nesting, read whole per level.
NESTING = {
    'Block': ['st_if_nested', 'st_ifelse_nested_then', 'st_elseif_chain', 'st_for_nested', 'st_while_nested',
              'st_dowhile_nested', 'st_switch_nested', 'st_discard_nested', 'st_return_nested_func'],
    'BareBlock': ['st_block_nested'],
    'JumpNesting': ['st_return_seq_main', 'st_return_seq_func', 'st_discard_seq'],
    'UnaryPlus': ['op_plus', 'op_plus_noparen'],
}
# Kinds whose levels the rows above weigh: a call's level is its inlined body's (the tree weigher
# weighs the body where the function is written); a sequence is a block.
NOT_OPERATORS = {'EOpFunctionCall', 'EOpSequence'}
TEMPORARIES = ['decl_local', 'decl_local_read', 'decl_local_vec4', 'decl_local_mat4', 'decl_local_aoa',
               'decl_local_struct', 'decl_local_structs', 'decl_global', 'decl_param', 'decl_const']
OTHERS = ['decl_uniform', 'decl_uniform_const', 'decl_uniform_mat4']


def level_ops(res):
    """The nodes a level adds: (kind, count) pairs, leaves left out."""
    ops = [(k, d) for k, d in res.get('tree_ops', []) if k >= 0 or k == SELECTION]
    if sum(d for _, d in ops) < 0.5:
        # A chain through variables: the nodes the values take along.
        ops = [(k, d) for k, d in res.get('flow_ops', []) if k >= 0 or k == SELECTION]
    return ops


def stack_rates(path):
    by_form = collections.defaultdict(list)
    for row in csv.DictReader(open(path)):
        by_form[row['form']].append(row)
    rows = {}

    def take(key, rate, form):
        if key not in rows or rate > rows[key][0]:
            rows[key] = (rate, form)

    nesting = {form: key for key, forms in NESTING.items() for form in forms}
    for form, data in sorted(by_form.items()):
        res = report.analyse(data)
        if 'stack' not in res or math.isnan(res['stack']):
            continue
        if form in nesting:
            take(nesting[form], res['stack'], form)
            continue
        if report.forms.FORMS.get(form, {}).get('cat') == 'folded':
            take('FoldedCall', res['stack'] / report.forms.FORMS[form]['written'], form)
            continue
        if 'tree_ops' not in res:
            continue
        ops = level_ops(res)
        nodes = sum(d for _, d in ops)
        if not ops or nodes < 0.5:
            continue
        share = res['stack'] / nodes
        names = [report.NAMES[k] if k >= 0 else 'Selection' for k, _ in ops]
        if report.forms.FORMS.get(form, {}).get('cat') == 'term':
            take('ExpressionTerms', share, form)
            continue
        if all(n in TERM_OPS for n in names):
            # matrixCompMult is a product to the front end, of matrices: a form of its own.
            take('EOpMul' if form in COMPONENTWISE else 'BareTerms', share, form)
            continue
        # Nodes of several kinds per level share the level's stack.
        for name in names:
            if name not in TERM_OPS and name not in NOT_OPERATORS:
                take(name, share, form)
    ops = {k: v for k, v in rows.items() if k.startswith('EOp')}
    take('AnyOperation', *max(ops.values()))
    take('AnyConstructor', *max(v for k, v in ops.items() if k.startswith('EOpConstruct')))
    return rows


def declared_rates(path):
    rows = {}
    data = collections.defaultdict(list)
    for row in csv.DictReader(open(path)):
        # What the driver takes up to refusing a program at its link counts too.
        if row['status'] in ('ok', 'link_error') and int(row['n']) >= 1024:
            data[row['form']].append(row)
    grown = lambda r: (float(r['maxrss']) - float(r['rss_before'])) * 1024
    cpu = lambda r: (float(r['cpu_compile']) + float(r['cpu_link']) + float(r['cpu_draw'] or 0)) * 1e6
    for prefix, forms in (('Temporary', TEMPORARIES), ('Other', OTHERS)):
        memory, time = (0, ''), (0, '')
        for form in forms:
            rs = data.get(form, [])
            if len(rs) < 2:
                continue
            # What a component adds, above what any program costs the driver.
            ns = [float(r['n']) for r in rs]
            memory = max(memory, (report.slope(ns, [grown(r) for r in rs]), form))
            time = max(time, (report.slope(ns, [cpu(r) for r in rs]), form))
        rows[prefix + 'ComponentBytes'] = memory
        rows[prefix + 'ComponentMicroseconds'] = time
    return rows


HEADER = os.path.join(HERE, '..', '..', '..', 'Libs', 'SceneGraph', 'src', 'State', 'internal', 'OSGShaderDriverRates.h')
BEGIN, END = 'inline constexpr Rate Measured[] = {\n', '};'


def table(rows):
    """The table's rows as the header holds them (laid out as clang-format lays them out)."""
    named = ['BareTerms', 'ExpressionTerms', 'Selection', 'UnaryPlus', 'FoldedCall', 'Block', 'BareBlock',
             'JumpNesting', 'AnyConstructor', 'AnyOperation', 'TemporaryComponentBytes',
             'TemporaryComponentMicroseconds', 'OtherComponentBytes', 'OtherComponentMicroseconds']
    # Operators by their rate, the named forms after them in the order of the header's enum.
    order = sorted((k for k in rows if k not in named), key=lambda k: (-math.ceil(rows[k][0]), k)) + named
    code = {k: '{%s%s, %d},' % ('glslang::' if k.startswith('EOp') else 'Form::', k, math.ceil(rows[k][0]))
            for k in order}
    width = max(len(c) for c in code.values())
    return order, ''.join('    %s // %s\n' % (code[k].ljust(width), rows[k][1]) for k in order)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--cpp', action='store_true', help='print the rows as the header holds them')
    ap.add_argument('--write', action='store_true', help='write them into the header')
    ap.add_argument('--check', action='store_true', help='fail unless the header holds them')
    ap.add_argument('--header', default=HEADER)
    ap.add_argument('--data', default=os.path.join(HERE, 'data.csv'))
    ap.add_argument('--declared', default=os.path.join(HERE, 'declared.csv'))
    a = ap.parse_args()
    rows = stack_rates(a.data)
    rows.update(declared_rates(a.declared))
    order, text = table(rows)
    if a.write or a.check:
        header = open(a.header).read()
        begin = header.index(BEGIN) + len(BEGIN)
        end = header.index(END, begin)
        if a.check:
            held = header[begin:end]
            if held != text:
                import difflib
                sys.stdout.writelines(difflib.unified_diff(held.splitlines(True), text.splitlines(True),
                                                           a.header, 'rates.py'))
                return 1
            print('%s holds the %d rows the measurements give' % (os.path.basename(a.header), len(order)))
            return 0
        open(a.header, 'w').write(header[:begin] + text + header[end:])
    elif a.cpp:
        sys.stdout.write(text)
    else:
        for key in order:
            print('%-32s %8d   (%s)' % (key, math.ceil(rows[key][0]), rows[key][1]))
    return 0


if __name__ == '__main__':
    sys.exit(main())
