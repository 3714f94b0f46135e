"""Shared by the generator's tests: the import path and descriptions made to order."""

import os
import sys

sys.dont_write_bytecode = True
TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
if TOOLS not in sys.path:
    sys.path.insert(0, TOOLS)

from fcd import reader  # noqa: E402

GENERATOR = os.path.join(TOOLS, "fcdgen.py")


def description(name="Probe", fields="", **attrs):
    """The text of a description of `name` with the given fields (XML) and attributes."""
    a = {"parent": "FieldContainer", "pointerfieldtypes": "both", "structure": "concrete"}
    a.update(attrs)
    attributes = "".join(' %s="%s"' % (k, v) for k, v in a.items())
    return ('<?xml version="1.0"?>\n<FieldContainer name="%s"%s>\n  Documentation of %s.\n%s</FieldContainer>\n'
            % (name, attributes, name, fields))


def field(name, type_, **attrs):
    attributes = "".join(' %s="%s"' % (k, v) for k, v in attrs.items())
    return '  <Field name="%s" type="%s"%s/>\n' % (name, type_, attributes)


def parse(text, name=None):
    """The container of a description text, as if read from OSG<name>.fcd."""
    if name is None:
        name = reader.ET.fromstring(text.encode("utf-8")).get("name")
    return reader.Container(text, "/src/OSG%s.fcd" % name)
