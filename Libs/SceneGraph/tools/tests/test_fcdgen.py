"""The generator's command line: files written, files left alone, errors."""

import os
import subprocess
import sys
import tempfile
import unittest

from fcdtest import GENERATOR, description, field

OUTPUTS = ("OSGProbeFields.h", "OSGProbeBase.h", "OSGProbeBase.cpp")
PAST = 1000000000  # a time long before any run of the tests


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.out = os.path.join(self.dir.name, "out")

    def write(self, text, name="OSGProbe.fcd"):
        path = os.path.join(self.dir.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def run_generator(self, *paths):
        return subprocess.run([sys.executable, GENERATOR, "--out", self.out] + list(paths),
                              capture_output=True, text=True)

    def mtimes(self):
        return {name: os.stat(os.path.join(self.out, name)).st_mtime for name in OUTPUTS}

    def age_outputs(self):
        for name in OUTPUTS:
            os.utime(os.path.join(self.out, name), (PAST, PAST))

    def test_writes_only_the_files_whose_text_changed(self):
        fcd = self.write(description(fields=field("count", "Int32")))
        self.assertEqual(self.run_generator(fcd).returncode, 0)
        self.assertEqual(sorted(os.listdir(self.out)), sorted(OUTPUTS))

        # Unchanged description: nothing is touched, so nothing is rebuilt.
        self.age_outputs()
        self.assertEqual(self.run_generator(fcd).returncode, 0)
        self.assertEqual(self.mtimes(), dict.fromkeys(OUTPUTS, PAST))

        # A new default value changes the constructor and the embedded text only.
        self.write(description(fields=field("count", "Int32", defaultValue="3")))
        self.assertEqual(self.run_generator(fcd).returncode, 0)
        times = self.mtimes()
        self.assertEqual((times["OSGProbeFields.h"], times["OSGProbeBase.h"]), (PAST, PAST))
        self.assertNotEqual(times["OSGProbeBase.cpp"], PAST)
        with open(os.path.join(self.out, "OSGProbeBase.cpp"), encoding="utf-8") as f:
            self.assertIn("_sfCount(Int32(3))", f.read())
        self.assertEqual(sorted(os.listdir(self.out)), sorted(OUTPUTS))

    def test_a_bad_description_fails_with_its_reason_and_writes_nothing(self):
        cases = [
            (self.write(description(fields=field("a", "Int32", cardinality="many"))),
             "OSGProbe.fcd: field Probe.a: cardinality must be single or multi"),
            (self.write(description(name="Other"), "OSGWrong.fcd"), "must be named OSGOther.fcd"),
            (os.path.join(self.dir.name, "OSGMissing.fcd"), "OSGMissing.fcd: cannot be read"),
        ]
        for path, words in cases:
            with self.subTest(words=words):
                result = self.run_generator(path)
                self.assertEqual(result.returncode, 1)
                self.assertIn("fcdgen: error: ", result.stderr)
                self.assertIn(words, result.stderr)
                self.assertNotIn("Traceback", result.stderr)
                self.assertEqual(os.listdir(self.out), [])

    def test_the_output_folder_is_required(self):
        result = subprocess.run([sys.executable, GENERATOR, self.write(description())],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertIn("--out", result.stderr)


if __name__ == "__main__":
    unittest.main()
