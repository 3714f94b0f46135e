#!/usr/bin/env python3
"""Gathers real, public GLSL programs into one corpus file.

Sources: Debian's piglit (GLSL parser tests and .shader_test files),
Debian's glmark2-data, and the npm packages three, lygia and glsl-noise
(installed in ./node_modules by `npm install`).

Output (default corpus.jsonl), one JSON object per line:
    {"name":   "piglit/<path under piglit's folder>/foo.shader_test",
     "source": "piglit" | "glmark2" | "three" | "lygia" | "glsl-noise",
     "stages": [{"stage": "vertex" | "fragment" | "geometry", "text": "..."}, ...],
     "meta":   {...}}
Each text is exactly what the driver gets through glShaderSource: piglit
shader_test shaders without a #version get the [require]d one in front, as
shader_runner does; glmark2's run-time placeholders are filled in; three's
programs are what its WebGL 2 renderer builds (dump_three.mjs); lygia's
#include "file" lines are resolved.  A stage may
appear more than once (piglit links several shader objects of one stage).
Programs that cannot be given to a GLSL compiler as text (tessellation or
compute stages, SPIR-V, ARB assembly, shading-language includes) are listed in
skipped.tsv with the reason instead.

usage: python3 extract.py [--out corpus.jsonl] [--generated-every N]
"""

import argparse
import hashlib
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PIGLIT = "/usr/lib/x86_64-linux-gnu/piglit"
GLMARK2 = "/usr/share/glmark2/shaders"
NODE_MODULES = os.path.join(HERE, "node_modules")

STAGE_OF_EXT = {".vert": "vertex", ".frag": "fragment", ".geom": "geometry"}
OTHER_EXT = {".tesc", ".tese", ".comp"}


def read_text(path):
    with open(path, "rb") as f:
        data = f.read()
    # Strict: a text that is not UTF-8 could not be stored exactly.
    return data.decode("utf-8")


# ---------------------------------------------------------------- piglit

def parse_config(text):
    """The [config] block of a piglit GLSL parser test, as a dict."""
    m = re.search(r"\[config\](.*?)\[end config\]", text, re.S)
    if not m:
        return None
    cfg = {}
    for line in m.group(1).splitlines():
        line = re.sub(r"^\s*(//|\*|/\*)?\s*", "", line).strip()
        kv = re.match(r"([a-z_]+)\s*:\s*(.*)$", line)
        if kv:
            cfg[kv.group(1)] = kv.group(2).strip()
    return cfg


def piglit_marks(rel):
    base = os.path.basename(rel)
    return ["explosion"] if "explosion" in base else []


def piglit_parser_test(path, rel):
    text = read_text(path)
    cfg = parse_config(text)
    meta = {"kind": "glslparsertest", "file": path}
    if cfg is not None:
        meta["expect"] = cfg.get("expect_result")
        meta["glsl_version"] = cfg.get("glsl_version")
        if cfg.get("require_extensions"):
            meta["require_extensions"] = cfg["require_extensions"].split()
        if cfg.get("check_link"):
            meta["check_link"] = cfg["check_link"]
    marks = piglit_marks(rel)
    if marks:
        meta["marks"] = marks
    stage = STAGE_OF_EXT[os.path.splitext(path)[1]]
    return {"name": "piglit/" + rel, "source": "piglit",
            "stages": [{"stage": stage, "text": text}], "meta": meta}


SECTION_STAGE = {
    "vertex shader": "vertex",
    "fragment shader": "fragment",
    "geometry shader": "geometry",
}
SECTION_SKIP = {
    "tessellation control shader": "tessellation stage",
    "tessellation evaluation shader": "tessellation stage",
    "compute shader": "compute stage",
    "vertex shader spirv": "SPIR-V",
    "fragment shader spirv": "SPIR-V",
    "geometry shader spirv": "SPIR-V",
    "compute shader spirv": "SPIR-V",
    "tessellation control shader spirv": "SPIR-V",
    "tessellation evaluation shader spirv": "SPIR-V",
    "vertex program": "ARB assembly",
    "fragment program": "ARB assembly",
    "shader include": "shading language include",
    "shader include paths": "shading language include",
}

def version_line(req):
    """What shader_runner puts in front of a shader that has no #version of its
    own: the [require] section's GLSL version ("es" for GLSL ES past 1.00)."""
    if not req.get("glsl"):
        return ""
    es = req.get("glsl_es") and req["glsl"] != 100
    return "#version %d%s\n" % (req["glsl"], " es" if es else "")


def with_version(text, req):
    return text if "#version " in text else version_line(req) + text


# shader_runner's own vertex shader for "[vertex shader passthrough]"; like any
# shader without a #version it gets the required one in front.
PASSTHROUGH = ("#if __VERSION__ >= 130\n"
               "in vec4 piglit_vertex;\n"
               "#else\n"
               "attribute vec4 piglit_vertex;\n"
               "#endif\n"
               "void main() { gl_Position = piglit_vertex; }\n")


def split_sections(text):
    """[(section name, body text)] in file order; bodies keep their lines as is."""
    sections = []
    name, start = None, 0
    pos = 0
    for line in text.splitlines(keepends=True):
        m = re.match(r"\[([^\]]+)\]\s*$", line)
        if m:
            if name is not None:
                sections.append((name, text[start:pos]))
            name, start = m.group(1).strip(), pos + len(line)
        pos += len(line)
    if name is not None:
        sections.append((name, text[start:]))
    return sections


def parse_require(body):
    req = {"lines": []}
    for line in body.splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        req["lines"].append(line)
        m = re.match(r"GLSL( ES)?\s*>=\s*(\d+)\.(\d+)", line)
        if m:
            req["glsl_es"] = bool(m.group(1))
            req["glsl"] = int(m.group(2)) * 100 + int(m.group(3))
        if line.startswith("rlimit"):
            req["rlimit"] = int(line.split()[1])
    return req


def piglit_shader_test(path, rel):
    text = read_text(path)
    sections = split_sections(text)
    req = {"lines": []}
    stages = []
    for name, body in sections:
        if name == "require":
            req = parse_require(body)
            break
    for name, body in sections:
        if name in SECTION_SKIP:
            return None, SECTION_SKIP[name]
        if name in SECTION_STAGE:
            stages.append({"stage": SECTION_STAGE[name], "text": with_version(body, req)})
        elif name == "vertex shader passthrough":
            stages.append({"stage": "vertex", "text": with_version(PASSTHROUGH, req)})
        elif name.endswith(" shader file"):
            return None, "shader in a separate file"
    if not stages:
        return None, "no shader"
    meta = {"kind": "shader_test", "file": path, "require": req["lines"]}
    if "rlimit" in req:
        meta["rlimit"] = req["rlimit"]
    marks = piglit_marks(rel)
    if marks:
        meta["marks"] = marks
    return {"name": "piglit/" + rel, "source": "piglit", "stages": stages, "meta": meta}, None


def sampled(rel, every):
    """Stable choice of one generated test in `every`, by a hash of its path."""
    if every <= 0:
        return False
    h = int(hashlib.sha1(rel.encode()).hexdigest()[:8], 16)
    return h % every == 0


def piglit(every, skipped):
    for top in ("tests", "generated_tests"):
        root = os.path.join(PIGLIT, top)
        for dirpath, dirnames, filenames in os.walk(root):
            dirnames.sort()
            for fn in sorted(filenames):
                path = os.path.join(dirpath, fn)
                rel = os.path.relpath(path, PIGLIT)
                ext = os.path.splitext(fn)[1]
                if ext not in STAGE_OF_EXT and ext not in OTHER_EXT and ext != ".shader_test":
                    continue
                if top == "generated_tests" and not sampled(rel, every):
                    continue
                if ext in OTHER_EXT:
                    skipped.append(("piglit/" + rel, "tessellation or compute stage"))
                elif ext == ".shader_test":
                    rec, why = piglit_shader_test(path, rel)
                    if rec is None:
                        skipped.append(("piglit/" + rel, why))
                    else:
                        yield rec
                else:
                    yield piglit_parser_test(path, rel)


# ---------------------------------------------------------------- glmark2
#
# glmark2 completes its shaders at run time: it declares the scene's
# constants in front of the text and replaces $NAME$ placeholders with
# generated code.  The values below are ones a scene would plausibly use;
# the precision macros are empty on desktop GL.

GLMARK2_CONSTS = {
    "LightSourcePosition": "const vec4 LightSourcePosition = vec4(0.0, 1.0, 1.0, 0.0);",
    "LightSourceHalfVector": "const vec3 LightSourceHalfVector = vec3(0.0, 0.5257, 0.8507);",
    "MaterialDiffuse": "const vec4 MaterialDiffuse = vec4(0.7, 0.7, 0.7, 1.0);",
    "TextureSize": "const vec2 TextureSize = vec2(512.0, 512.0);",
    "TextureStepX": "const float TextureStepX = 0.001953125;",
    "TextureStepY": "const float TextureStepY = 0.001953125;",
    "RefractiveIndex": "const float RefractiveIndex = 1.2;",
    "PI": "const float PI = 3.14159265359;",
}
GLMARK2_MACROS = {"HIGHP_OR_DEFAULT": "", "MEDIUMP_OR_DEFAULT": ""}

GLMARK2_PAIRS = {  # fragment shader -> vertex shader it is drawn with
    "effect-2d-convolution.frag": "effect-2d.vert",
    "desktop-blur.frag": "desktop.vert",
    "terrain-blur.frag": "terrain-texture.vert",
    "terrain-luminance.frag": "terrain-texture.vert",
    "terrain-noise.frag": "terrain-texture.vert",
    "terrain-normalmap.frag": "terrain-texture.vert",
    "terrain-overlay.frag": "terrain-texture.vert",
    "light-basic-tex.frag": "light-basic.vert",
    "light-basic-tex-bilinear.frag": "light-basic.vert",
    "light-cel.frag": "light-phong.vert",
}


def convolution(kernel):
    """Code for $CONVOLUTION$: a weighted sum of texels around TextureCoord."""
    n = len(kernel)
    half = n // 2
    lines = ["result = vec4(0.0);"]
    for j in range(n):
        for i in range(n):
            lines.append("    result += %r * texture2D(Texture0, TextureCoord + vec2(%r, %r));"
                         % (kernel[j][i], (i - half) * 0.001953125, (j - half) * 0.001953125))
    return "\n".join(lines)


def do_lights(n):
    decl, code = [], ["    gl_FragColor = vec4(0.0);"]
    for k in range(n):
        decl.append("const vec4 LightSourcePosition%d = vec4(%d.0, 1.0, 1.0, 1.0);" % (k, k - 1))
        decl.append("const vec4 LightColor%d = vec4(0.8, 0.8, 0.8, 1.0);" % k)
        code.append("    gl_FragColor += compute_color(LightSourcePosition%d, LightColor%d);" % (k, k))
    return decl, "\n".join(code)


def glmark2_complete(fn, text, subst=None, extra_decl=()):
    for k, v in (subst or {}).items():
        text = text.replace("$%s$" % k, v)
    for k, v in GLMARK2_MACROS.items():
        text = re.sub(r"\b%s\b" % k, v, text)
    decl = list(extra_decl)
    for name, d in GLMARK2_CONSTS.items():
        declared = re.search(r"\b(const|uniform|varying|attribute)\s+(\w+\s+)?\w+\s+%s\s*[=;\[]" % name, text)
        if re.search(r"\b%s\b" % name, text) and not declared:
            decl.append(d)
    if "MAX_POINT_LIGHTS" in text and "#define MAX_POINT_LIGHTS" not in text:
        decl.append("#define MAX_POINT_LIGHTS 1")
    if decl:
        text = "\n".join(decl) + "\n" + text
    if "$" in text:
        raise ValueError("%s: placeholder left: %s" % (fn, re.findall(r"\$\w*\$?", text)))
    return text


def glmark2_variants(fn, text):
    """[(variant name, completed text)] for one glmark2 shader file."""
    d = GLMARK2
    step = lambda f: read_text(os.path.join(d, f)).rstrip("\n")
    stage = "vertex" if fn.endswith(".vert") else "fragment"
    base = fn.rsplit(".", 1)[0]
    out = []
    if base == "conditionals":
        for kind in ("simple", "conditional"):
            for steps in (0, 1, 5):
                body = "\n".join([step("conditionals-step-%s.all" % kind)] * steps)
                out.append(("%s-%d" % (kind, steps), glmark2_complete(fn, text, {"MAIN": body})))
    elif base == "function":
        for complexity in ("low", "medium"):
            for steps in (0, 1, 5):
                body = "\n".join([step("function-call.all")] * steps)
                proc = step("function-step-%s.all" % complexity)
                out.append(("%s-%d" % (complexity, steps),
                            glmark2_complete(fn, text, {"MAIN": body, "PROCESS": proc})))
    elif base == "loop":
        uniform = "VertexLoops" if stage == "vertex" else "FragmentLoops"
        for kind, count in (("simple", None), ("loop", "5"), ("loop", uniform)):
            for steps in (1, 5):
                s = step("loop-step-%s.all" % kind)
                if count is not None:
                    s = s.replace("$NLOOPS$", count)
                name = "%s%s-%d" % (kind, "" if count is None else "-" + ("const" if count == "5" else "uniform"), steps)
                out.append((name, glmark2_complete(fn, text, {"MAIN": "\n".join([s] * steps)})))
    elif "$CONVOLUTION$" in text:
        kernels = {
            "box3": [[1 / 9.0] * 3 for _ in range(3)],
            "gauss5": [[a * b / 256.0 for a in (1, 4, 6, 4, 1)] for b in (1, 4, 6, 4, 1)],
        }
        for kname, k in kernels.items():
            out.append((kname, glmark2_complete(fn, text, {"CONVOLUTION": convolution(k)})))
    elif "$DO_LIGHTS$" in text:
        for n in (1, 4):
            decl, code = do_lights(n)
            out.append(("lights-%d" % n, glmark2_complete(fn, text, {"DO_LIGHTS": code}, decl)))
    else:
        out.append(("", glmark2_complete(fn, text)))
    return out


def glmark2():
    files = sorted(f for f in os.listdir(GLMARK2) if f.endswith((".vert", ".frag")))
    texts = {f: read_text(os.path.join(GLMARK2, f)) for f in files}
    variants = {f: glmark2_variants(f, texts[f]) for f in files}
    partner = dict(GLMARK2_PAIRS)
    for f in files:
        if f.endswith(".frag") and f[:-5] + ".vert" in texts:
            partner[f] = f[:-5] + ".vert"
    used_vert = set(partner.values())
    for f in files:
        if f.endswith(".frag"):
            v = partner.get(f)
            vvars = variants[v] if v else [None]
            for fname, ftext in variants[f]:
                for vv in vvars:
                    stages, parts = [], []
                    if vv is not None:
                        # the templated benchmarks pair each fragment variant with the
                        # vertex variant of the same name, or the plain one
                        if vv[0] and fname and vv[0] != fname and len(vvars) > 1:
                            continue
                        stages.append({"stage": "vertex", "text": vv[1]})
                        parts.append(v + (":" + vv[0] if vv[0] else ""))
                    stages.append({"stage": "fragment", "text": ftext})
                    parts.append(f + (":" + fname if fname else ""))
                    yield {"name": "glmark2/" + "+".join(parts), "source": "glmark2", "stages": stages,
                           "meta": {"files": [os.path.join(GLMARK2, p.split(":")[0]) for p in parts]}}
        elif f not in used_vert:
            for vname, vtext in variants[f]:
                yield {"name": "glmark2/" + f + (":" + vname if vname else ""), "source": "glmark2",
                       "stages": [{"stage": "vertex", "text": vtext}],
                       "meta": {"files": [os.path.join(GLMARK2, f)]}}


# ---------------------------------------------------------------- lygia, glsl-noise

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"[^\n]*$', re.M)


def resolve_includes(path, stack=()):
    """The file's text with each #include "path" replaced by that file's
    resolved text, relative to the including file.  lygia guards its files
    with #ifndef, so repeated inclusion is left to the preprocessor; only an
    include of a file that is already being expanded (a cycle) is dropped."""
    path = os.path.normpath(path)
    text = read_text(path)
    missing = []

    def repl(m):
        target = os.path.normpath(os.path.join(os.path.dirname(path), m.group(1)))
        if not os.path.exists(target) and m.group(1).startswith("lygia/"):
            # an include written from the folder that holds lygia
            target = os.path.normpath(os.path.join(NODE_MODULES, m.group(1)))
        if target in stack or target == path:
            return "// " + m.group(0).strip() + " (cycle, left out)"
        if not os.path.exists(target):
            missing.append(m.group(1))
            return m.group(0)
        sub, sub_missing = resolve_includes(target, stack + (path,))
        missing.extend(sub_missing)
        return sub.rstrip("\n")

    return INCLUDE.sub(repl, text), missing


def lygia():
    root = os.path.join(NODE_MODULES, "lygia")
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames if d not in ("node_modules", "dist") and not d.startswith("."))
        for fn in sorted(filenames):
            if not fn.endswith(".glsl"):
                continue
            path = os.path.join(dirpath, fn)
            text, missing = resolve_includes(path)
            meta = {"file": path}
            if missing:
                meta["unresolved_includes"] = missing
            yield {"name": "lygia/" + os.path.relpath(path, root), "source": "lygia",
                   "stages": [{"stage": "fragment", "text": text}], "meta": meta}


def glsl_noise():
    root = os.path.join(NODE_MODULES, "glsl-noise")
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for fn in sorted(filenames):
            if fn.endswith(".glsl"):
                path = os.path.join(dirpath, fn)
                yield {"name": "glsl-noise/" + os.path.relpath(path, root), "source": "glsl-noise",
                       "stages": [{"stage": "fragment", "text": read_text(path)}], "meta": {"file": path}}


# ---------------------------------------------------------------- three

def three():
    out = subprocess.run(["node", os.path.join(HERE, "dump_three.mjs")], cwd=HERE,
                         check=True, capture_output=True, text=True).stdout
    seen = set()
    for line in out.splitlines():
        r = json.loads(line)
        key = json.dumps(r["stages"])
        if key in seen:  # e.g. an unlit material in a lit and an unlit scene
            continue
        seen.add(key)
        yield {"name": r["name"], "source": "three",
               "stages": [{"stage": s, "text": t} for s, t in r["stages"]], "meta": {}}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(HERE, "corpus.jsonl"))
    ap.add_argument("--skipped", default=os.path.join(HERE, "skipped.tsv"))
    ap.add_argument("--generated-every", type=int, default=10,
                    help="take one in N of piglit's generated tests (0: none, 1: all)")
    args = ap.parse_args()

    skipped = []
    counts = {}
    names = set()
    with open(args.out, "w", encoding="utf-8") as out:
        for gen in (piglit(args.generated_every, skipped), glmark2(), three(), lygia(), glsl_noise()):
            for rec in gen:
                if rec["name"] in names:
                    raise SystemExit("duplicate name " + rec["name"])
                names.add(rec["name"])
                out.write(json.dumps(rec, ensure_ascii=False) + "\n")
                counts[rec["source"]] = counts.get(rec["source"], 0) + 1
    with open(args.skipped, "w", encoding="utf-8") as f:
        f.write("name\treason\n")
        for name, why in skipped:
            f.write("%s\t%s\n" % (name, why))
    for k, v in counts.items():
        print("%-10s %6d programs" % (k, v))
    print("skipped    %6d (see %s)" % (len(skipped), args.skipped))


if __name__ == "__main__":
    main()
