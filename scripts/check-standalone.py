#!/usr/bin/env python3
"""Fails when a tracked C/C++ source or header does not compile on its own.

The unity build (VYR_UNITY_BUILD, on by default) compiles each target's sources in batches, so a
source that leans on what an earlier source of its batch included or declared builds there, and
fails in the build file by file (-DVYR_UNITY_BUILD=OFF). This check runs on build folders built
from the current sources (it reads their compile_commands.json, generated headers and ninja's
dependency log) and compiles with -fsyntax-only, each with the flags of its batch and through the
build's compiler launcher (ccache: a file whose inputs did not change since its last check costs a
look-up):

- each tracked source the build compiled only inside a batch, on its own (the first source of a
  batch and the sources built apart were compiled on their own by the build itself);
- each tracked header on its own (in a file that includes it and nothing else, written under
  <build>/standalone-headers/), with the flags of an object that includes it, unless a source
  compiled on its own opens with it: when a source's first preprocessor directive includes the
  header, as X.cpp includes X.h, the header was compiled on its own there.

    scripts/check-standalone.py [build folder ...]     (default: build)

Each file is checked with the first folder that built it; a folder that built some targets only
(CI's fuzz build) adds what the others do not build. JOBS sets the parallel compiles (default: the
number of processors). Tracked files that no given folder compiles are listed, not failed: other
configurations compile them (a sanitizer build), or the configuration tests read them.
"""

import json
import os
import re
import resource
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx")
HEADER_SUFFIXES = (".h", ".hh", ".hpp", ".hxx")
UNITY_BATCH = re.compile(r"/Unity/unity_\d+_(c|cxx)\.(c|cxx)$")
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
DIRECTIVE = re.compile(r"^\s*#")
# Options that name the build's outputs: the check writes nothing the build wrote.
OUTPUT_OPTIONS_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
OUTPUT_OPTIONS = {"-c", "-MD", "-MMD"}
# The folder of a build where the files that include one header each are written.
HEADER_STUBS = "standalone-headers"


def tracked_files():
    listed = subprocess.run(
        ["git", "ls-files", "-z", "--"] + ["*" + s for s in SOURCE_SUFFIXES + HEADER_SUFFIXES]
        + [":(exclude,glob)**/third_party/**", ":(exclude,glob)**/generated/**"],
        cwd=ROOT, check=True, capture_output=True).stdout.decode()
    return {os.path.join(ROOT, name) for name in listed.split("\0") if name}


def compile_arguments(entry):
    """The entry's compiler and flags, without its source and the options that name outputs, and
    the object file it writes."""
    words = list(entry["arguments"]) if "arguments" in entry else shlex.split(entry["command"])
    flags, obj, skip = [], None, None
    for word in words:
        if skip:
            if skip == "-o":
                obj = os.path.normpath(os.path.join(entry["directory"], word))
            skip = None
        elif word in OUTPUT_OPTIONS_WITH_VALUE:
            skip = word
        elif word not in OUTPUT_OPTIONS and word != entry["file"]:
            flags.append(word)
    return flags, obj


def launchers(build):
    """The words the build's compile rules put before each compiler (ccache), by compiler."""
    found = {}
    in_compile_rule = False
    with open(os.path.join(build, "CMakeFiles", "rules.ninja"), encoding="utf-8") as text:
        for line in text:
            if line.startswith("rule "):
                in_compile_rule = re.match(r"rule C(XX)?_COMPILER__", line) is not None
            elif in_compile_rule and line.strip().startswith("command = "):
                words = shlex.split(line.split("=", 1)[1])
                # The compiler is the word before the first of the rule's variables ($DEFINES).
                first_variable = next(i for i, w in enumerate(words) if w.startswith("$DEFINES"))
                found.setdefault(words[first_variable - 1],
                                 [w for w in words[:first_variable - 1] if not w.startswith("$")])
    return found


def batch_sources(batch):
    """The sources a unity batch file includes, in order, and whether the first of them comes
    before any code (then the batch compiled it on its own)."""
    sources, first_alone = [], True
    with open(batch, encoding="utf-8") as text:
        for line in text:
            m = QUOTED_INCLUDE.match(line)
            if m:
                sources.append(os.path.normpath(m.group(1)))
            elif not sources and line.strip() and not line.lstrip().startswith(("/*", "//")):
                first_alone = False
    return sources, first_alone


def header_users(build):
    """Each header the build's objects depend on (ninja's dependency log), mapped to one of them."""
    listing = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True, capture_output=True).stdout
    users, target = {}, None
    for line in listing.decode(errors="replace").splitlines():
        if line.startswith("    "):
            users.setdefault(os.path.normpath(os.path.join(build, line.strip())), target)
        elif line:
            target = os.path.normpath(os.path.join(build, line.split(":", 1)[0]))
    return users


def include_dirs(command):
    """The folders a command searches for quoted includes after the includer's own, in order."""
    quoted, angled, option = [], [], None
    for word in command:
        if option:
            (quoted if option == "-iquote" else angled).append(word)
            option = None
        elif word in ("-I", "-iquote", "-isystem"):
            option = word
        elif word.startswith("-iquote"):
            quoted.append(word[len("-iquote"):])
        elif word.startswith("-isystem"):
            angled.append(word[len("-isystem"):])
        elif word.startswith("-I"):
            angled.append(word[2:])
    return quoted + angled


def opening_include(source, directory, command):
    """The file a source's first preprocessor directive includes by a quoted name, found as the
    compiler finds it, or None."""
    with open(source, encoding="utf-8", errors="replace") as text:
        first = next((line for line in text if DIRECTIVE.match(line)), "")
    m = QUOTED_INCLUDE.match(first)
    if not m:
        return None
    for folder in [os.path.dirname(source)] + include_dirs(command):
        found = os.path.normpath(os.path.join(directory, folder, m.group(1)))
        if os.path.isfile(found):
            return found
    return None


def write_stub(path, header):
    """A file that includes `header` alone; left as it is when unchanged, for ccache."""
    text = '#include "%s"\n' % header
    if os.path.exists(path):
        with open(path, encoding="utf-8") as old:
            if old.read() == text:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as stub:
        stub.write(text)


class Plan:
    """The compiles of the check: (checked file, directory, command) each."""

    def __init__(self, tracked):
        self.sources = {f for f in tracked if f.endswith(SOURCE_SUFFIXES)}
        self.headers = {f for f in tracked if f.endswith(HEADER_SUFFIXES)}
        # Sources compiled on their own, by a build or by the check, with the command's folder and
        # flags.
        self.alone = {}
        self.checks = []

    def add_build(self, build):
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as text:
            entries = json.load(text)
        launcher = launchers(build)
        object_commands = {}
        for entry in entries:
            directory = entry["directory"]
            flags, obj = compile_arguments(entry)
            # A target the folder did not build has no generated headers to compile against.
            if obj is None or not os.path.exists(obj):
                continue
            command = launcher.get(flags[0], []) + flags + ["-fsyntax-only"]
            file = os.path.normpath(os.path.join(directory, entry["file"]))
            object_commands[obj] = (directory, command, file.endswith(".c"))
            members, first_alone = batch_sources(file) if UNITY_BATCH.search(file) else ([file], True)
            for position, member in enumerate(members):
                if member in self.sources and member not in self.alone:
                    self.alone[member] = (directory, command)
                    # A source edited since the build is compiled again, first of a batch or not.
                    built_alone = (position == 0 and first_alone
                                   and os.path.getmtime(member) <= os.path.getmtime(obj))
                    if not built_alone:
                        self.checks.append((member, directory, command + [member]))

        self.headers -= {opening_include(source, *found) for source, found in self.alone.items()}
        users = header_users(build)
        # A header nothing includes (a library's header that gathers others) takes the flags of
        # an object that includes a header of its folder, which belongs to the same library.
        folder_users = {}
        for header, obj in users.items():
            folder_users.setdefault(os.path.dirname(header), obj)
        for header in sorted(self.headers):
            user = object_commands.get(users.get(header) or folder_users.get(os.path.dirname(header)))
            if user is None:
                continue
            directory, command, is_c = user
            suffix = ".c" if is_c else ".cpp"
            stub = os.path.join(build, HEADER_STUBS, os.path.relpath(header, ROOT)) + suffix
            write_stub(stub, header)
            self.headers.discard(header)
            self.checks.append((header, directory, command + [stub]))

    def unchecked(self):
        return sorted((self.sources - self.alone.keys()) | self.headers)


def compile_one(check):
    checked, directory, command = check
    done = subprocess.run(command, cwd=directory, stdin=subprocess.DEVNULL, capture_output=True)
    return checked, done.returncode, (done.stdout + done.stderr).decode(errors="replace")


def main(argv):
    builds = [os.path.realpath(b) for b in (argv[1:] or [os.path.join(ROOT, "build")])]
    for build in builds:
        if not os.path.exists(os.path.join(build, "compile_commands.json")):
            print("check-standalone: no compile_commands.json in %s: build it first" % build, file=sys.stderr)
            return 2
    start = time.monotonic()
    plan = Plan(tracked_files())
    for build in builds:
        plan.add_build(build)
    jobs = int(os.environ.get("JOBS") or os.cpu_count() or 1)
    failed = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for checked, status, output in pool.map(compile_one, plan.checks):
            if status != 0:
                failed.append(os.path.relpath(checked, ROOT))
                sys.stderr.write(output)
    usage = [resource.getrusage(who) for who in (resource.RUSAGE_SELF, resource.RUSAGE_CHILDREN)]
    cpu = sum(u.ru_utime + u.ru_stime for u in usage)
    for name in plan.unchecked():
        print("check-standalone: compiled in none of the folders: %s" % os.path.relpath(name, ROOT))
    print("check-standalone: %d compiles, %.1f CPU-minutes, %.1f minutes at %d jobs"
          % (len(plan.checks), cpu / 60, (time.monotonic() - start) / 60, jobs))
    if failed:
        print("check-standalone: these do not compile on their own (include what they use):", file=sys.stderr)
        for name in sorted(failed):
            print("  " + name, file=sys.stderr)
        return 1
    print("check-standalone: every source and header compiles on its own")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
