"""The template files: blocks, placeholders and lists of lines."""

import unittest

import fcdtest  # noqa: F401 (import path)
from fcd.blocks import Blocks, TemplateError

TEMPLATE = """Commentary before the first block.

@@ function
## a comment inside a block
void ${name}()
{
    ${body}
}

@@ one
${a} and ${b}
"""


class Renders(unittest.TestCase):
    def test_lists_take_the_indentation_of_their_placeholder(self):
        t = Blocks(TEMPLATE)
        self.assertEqual(t.lines("function", name="f", body=["a();", "", "b();"]),
                         ["void f()", "{", "    a();", "", "    b();", "}"])
        # An empty list removes its line; trailing blank lines separate blocks only.
        self.assertEqual(t.text("function", name="f", body=[]), "void f()\n{\n}")
        self.assertEqual(t.text("one", a="x", b="$y"), "x and $y")

    def test_template_faults_are_reported(self):
        t = Blocks(TEMPLATE, "test.tmpl")
        cases = [
            (lambda: t.lines("none"), "no block none"),
            (lambda: t.lines("one", a="x"), "no value for ${b}"),
            (lambda: t.lines("one", a=["x"], b="y"), "${a} is a list of lines"),
            (lambda: Blocks("@@ a\n@@ a\n"), "block a is defined twice"),
        ]
        for call, words in cases:
            with self.subTest(words=words):
                with self.assertRaises(TemplateError) as e:
                    call()
                self.assertIn(words, str(e.exception))

    def test_every_template_loads(self):
        for name in ("common.tmpl", "Fields.h.tmpl", "Base.h.tmpl", "Base.cpp.tmpl", "accessors.tmpl"):
            with self.subTest(name=name):
                self.assertTrue(Blocks.load(name).blocks)


if __name__ == "__main__":
    unittest.main()
