#!/usr/bin/env python3
"""Field-container base generator of the scene-graph library.

Reads one field-container description (OSG<X>.fcd, XML) and writes the generated
part of the type X:

  OSG<X>Fields.h   pointer traits, pointer-field typedefs and X's pointer typedefs
  OSG<X>Base.h     class XBase: field ids and masks, storage, accessors, handles,
                   binary copy, synchronisation, creation family, type object
  OSG<X>Base.cpp   the registration objects (pointer field types, pointer type,
                   container type with the description text embedded verbatim)
                   and the out-of-line members

The hand-written class X (OSG<X>.h/.cpp) derives from XBase. See
Libs/SceneGraph/README.md ("Adding a field-container type") for the format.
The description is read by fcd/reader.py; the C++ comes from fcd/templates/.

A file whose text is already what it would be written with is left alone, so an
unchanged description rebuilds nothing.

Usage: fcdgen.py --out <dir> <OSGX.fcd> [more .fcd files]
Only the standard library is used.
"""

import argparse
import os
import sys

# The generator runs from the source tree during the build: leave no byte code there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from fcd import emit, reader  # noqa: E402


def write_if_changed(path, text):
    """Writes `text` to `path` unless the file holds it already; returns whether it wrote."""
    try:
        with open(path, "r", encoding="utf-8", newline="") as f:
            if f.read() == text:
                return False
    except (OSError, UnicodeDecodeError):
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.replace(tmp, path)
    return True


def main(argv):
    ap = argparse.ArgumentParser(description="Generate field-container bases from .fcd descriptions.")
    ap.add_argument("--out", required=True, help="output folder")
    ap.add_argument("fcd", nargs="+", help="description files OSG<X>.fcd")
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    for path in args.fcd:
        try:
            outputs = emit.outputs(reader.read(path))
        except reader.FcdError as e:
            sys.stderr.write("fcdgen: error: %s\n" % e)
            return 1
        for name, text in outputs.items():
            write_if_changed(os.path.join(args.out, name), text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
