"""Template files of the generator: named blocks of C++ with ${name} placeholders.

A template file is a list of blocks. A line "@@ <name>" starts a block; it runs to the
next such line. Lines starting with "##" are commentary, as is all text before the first
block; blank lines at the end of a block only separate it from the next one.

Rendering a block substitutes its placeholders (string.Template syntax, "$$" is a
dollar sign). A value is either a string, put in as it stands, or a list of lines: a
list may only stand alone on a line, which then becomes the list's lines, each indented
like the placeholder (empty lines stay empty); an empty list removes the line.
"""

import os
import re
import string

HEADER = re.compile(r"^@@ +([A-Za-z_][A-Za-z0-9_]*) *$")
LIST_LINE = re.compile(r"^( *)\$\{([A-Za-z_][A-Za-z0-9_]*)\}$")

TEMPLATE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "templates")


class TemplateError(Exception):
    pass


class _Strings(dict):
    """The values of one rendering as seen by string.Template: strings only."""

    def __init__(self, values, origin, block):
        super().__init__(values)
        self.where = "%s: block %s" % (origin, block)

    def __missing__(self, key):
        raise TemplateError("%s: no value for ${%s}" % (self.where, key))

    def __getitem__(self, key):
        value = super().__getitem__(key)
        if not isinstance(value, str):
            raise TemplateError("%s: ${%s} is a list of lines and must stand alone on its line"
                                % (self.where, key))
        return value


class Blocks:
    """The blocks of one template file."""

    def __init__(self, text, origin="<text>"):
        self.origin = origin
        self.blocks = {}
        name, lines = None, []
        for line in text.split("\n"):
            m = HEADER.match(line)
            if m:
                self._add(name, lines)
                name, lines = m.group(1), []
            elif name is not None and not line.startswith("##"):
                lines.append(line)
        self._add(name, lines)

    def _add(self, name, lines):
        if name is None:
            return
        if name in self.blocks:
            raise TemplateError("%s: block %s is defined twice" % (self.origin, name))
        while lines and not lines[-1].strip():
            lines.pop()
        self.blocks[name] = lines

    @classmethod
    def load(cls, file_name):
        path = os.path.join(TEMPLATE_DIR, file_name)
        with open(path, "r", encoding="utf-8") as f:
            return cls(f.read(), path)

    def lines(self, name, /, **values):
        """The block `name` rendered with `values`, as a list of lines."""
        if name not in self.blocks:
            raise TemplateError("%s: no block %s" % (self.origin, name))
        out = []
        for line in self.blocks[name]:
            m = LIST_LINE.match(line)
            if m and isinstance(values.get(m.group(2)), list):
                indent = m.group(1)
                out.extend(indent + item if item else item for item in values[m.group(2)])
                continue
            out.append(string.Template(line).substitute(_Strings(values, self.origin, name)))
        return out

    def text(self, name, /, **values):
        """The block `name` rendered with `values`, as one string without a final newline."""
        return "\n".join(self.lines(name, **values))
