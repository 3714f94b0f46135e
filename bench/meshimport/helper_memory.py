#!/usr/bin/env python3
"""What the mesh import helper's memory grows with: its peak resident memory over the bytes of the
files it read (the model file and the files it names, as the helper tells them: the bytes each
holds) and the materials those define, for every model given, and whether each loads through the
program's own way with the default budget.

usage:
  python3 helper_memory.py measure HELPER [--floor-mib F --factor K [--material-kib M]] PATH...
      Runs the helper program (build/bin/OSGMeshImport) on every model file of the PATHs (folders
      are searched, recursively, for the suffixes the program offers) with a budget that bounds
      nothing, one model at a time, and prints per model that loaded: its files' bytes, the
      materials they define, the helper's peak resident memory (the kernel's count, from wait4)
      and its ratio to the bytes; then the largest peak and ratio of those loaded. With
      --floor-mib and --factor, also the room those give each model (F MiB, K times its files and
      M KiB a material, M 0 unless given) and its margin over the peak, the least first.
  python3 helper_memory.py loads BENCHMARK PATH...
      Loads every model through `BENCHMARK --load helper <model>` (build/bench/MeshImportBenchmark:
      the calling program's way, the budget from the environment) and prints "loads" or "refused"
      with each model's path: run it before and after a change to the budget, and compare.
  python3 helper_memory.py glb FILE TRIANGLES
      Writes a binary glTF of a curved grid of about that many triangles (positions and 32-bit
      indices, no normals): the densest of the offered formats per triangle besides binary STL.
  python3 helper_memory.py parts FOLDER PARTS MATERIALS [textures]
      Writes FOLDER/parts.obj of PARTS parts (objects of one triangle each) and, for MATERIALS
      above 0, FOLDER/parts.mtl of that many materials, which the parts use in turn (each its own
      where there are as many), each naming a texture of its own with "textures": a model of many
      parts and materials rather than of many vertices.

The large models of bench/meshimport come from `MeshImportBenchmark --models <folder> [scale]`.
"""

import json
import math
import os
import struct
import subprocess
import sys
import tempfile

SUFFIXES = (".3ds", ".dae", ".glb", ".gltf", ".obj", ".off", ".stl")
MIB = 1 << 20


def models(paths):
    found = []
    for path in paths:
        if os.path.isdir(path):
            for folder, _, names in os.walk(path):
                found += [os.path.join(folder, n) for n in names if n.lower().endswith(SUFFIXES)]
        else:
            found.append(path)
    return sorted(found)


def budget_arguments(helper):
    """The helper's budget arguments as its usage message lists them, each as name and value."""
    usage = subprocess.run([helper], capture_output=True, text=True).stderr
    listed = usage[usage.index("as in:") + len("as in:"):].strip().rstrip(">").split()
    return [argument.split("=", 1) for argument in listed]


def half_the_machine():
    with open("/proc/meminfo") as meminfo:
        for line in meminfo:
            if line.startswith("MemTotal:"):
                return int(line.split()[1]) * 1024 // 2
    return 1 << 33


def unbounded(arguments):
    """A budget that bounds no model by its files: the memory the helper had before it grew with
    them (half the machine, whatever the files; the calling program's watch is not there, so only
    the address space is bounded, at four times that), time far past what any model here takes."""
    half = str(half_the_machine())
    values = {"memory": half, "memory-floor": half, "seconds": "100000", "hung-seconds": "0", "nodes": "0"}
    return [name + "=" + values.get(name, value) for name, value in arguments]


def read_records(data):
    """The largest bytes of files, and materials, the helper told among its log records."""
    told, materials, at = 0, 0, 0
    while at + 4 <= len(data):
        (length,) = struct.unpack_from("<I", data, at)
        piece = data[at + 4:at + 4 + length]
        at += 4 + length
        if piece.startswith(b"\x01files "):
            numbers = piece[7:].split()
            told = max(told, int(numbers[0]))
            materials = max(materials, int(numbers[1]) if len(numbers) > 1 else 0)
    return told, materials


def run_helper(helper, model, arguments):
    """(loaded, files' bytes, materials, peak resident bytes, processor seconds) of one import in
    the helper."""
    with tempfile.TemporaryDirectory() as folder:
        handoff = os.path.join(folder, "scene.handoff")
        log_read, log_write = os.pipe()
        environment = dict(os.environ, GLIBC_TUNABLES="glibc.malloc.arena_max=1")
        command = [helper, model, handoff, str(1 << 50), "1"] + arguments

        def give_log():
            os.dup2(log_write, 3)

        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, preexec_fn=give_log, env=environment,
                                   pass_fds=(3, log_write))
        os.close(log_write)
        data = b""
        while True:
            chunk = os.read(log_read, 65536)
            if not chunk:
                break
            data += chunk
        os.close(log_read)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        loaded = process.returncode == 0
        told, materials = read_records(data)
        files = max(told, 1)
        return loaded, files, materials, usage.ru_maxrss * 1024, usage.ru_utime + usage.ru_stime


def measure(helper, paths, floor_mib, factor, material_kib):
    arguments = unbounded(budget_arguments(helper))
    rows = []
    for model in models(paths):
        loaded, files, materials, peak, cpu = run_helper(helper, model, arguments)
        if not loaded:
            print("not loaded  %s" % model)
            continue
        rows.append((model, files, peak, cpu, materials))
        print("%12d bytes %7d materials %9.1f MiB peak %9.1f x %7.1f s  %s" %
              (files, materials, peak / MIB, peak / files, cpu, model), flush=True)
    if not rows:
        return
    print("\n%d models loaded" % len(rows))
    largest = max(rows, key=lambda r: r[2])
    print("largest peak: %.1f MiB (%s, %d bytes)" % (largest[2] / MIB, largest[0], largest[1]))
    for least in (0, MIB, 16 * MIB):
        over = [r for r in rows if r[1] >= least]
        if over:
            worst = max(over, key=lambda r: r[2] / r[1])
            print("largest ratio of files from %d MiB: %.1f (%s, %d bytes, %.1f MiB)" %
                  (least // MIB, worst[2] / worst[1], worst[0], worst[1], worst[2] / MIB))
    if floor_mib is not None:
        room = lambda r: floor_mib * MIB + factor * r[1] + material_kib * 1024 * r[4]
        margins = sorted((room(r) / r[2], r) for r in rows)
        print("\nroom of %d MiB, %g times the files and %g KiB a material, over the peak, least first:" %
              (floor_mib, factor, material_kib))
        for margin, r in margins[:10]:
            print("  %6.1f x  %s (%.1f MiB room, %.1f MiB peak)" % (margin, r[0], room(r) / MIB, r[2] / MIB))


def loads(benchmark, paths):
    for model in models(paths):
        run = subprocess.run([benchmark, "--load", "helper", model], capture_output=True, text=True,
                             stdin=subprocess.DEVNULL)
        read = run.stdout.split()[:1] == ["1"]
        print("%s %s" % ("loads" if read else "refused", model), flush=True)


def write_glb(path, triangles):
    side = max(int(math.sqrt(triangles / 2)), 1)
    positions = bytearray()
    for i in range(side + 1):
        row = [(float(i), float(j), 10.0 * math.sin(i * 0.05) * math.cos(j * 0.05)) for j in range(side + 1)]
        positions += struct.pack("<%df" % (3 * len(row)), *[v for p in row for v in p])
    indices = bytearray()
    for i in range(side):
        quad = []
        for j in range(side):
            a = i * (side + 1) + j
            quad += [a, a + side + 1, a + 1, a + 1, a + side + 1, a + side + 2]
        indices += struct.pack("<%dI" % len(quad), *quad)
    vertices = (side + 1) * (side + 1)
    document = {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
        "buffers": [{"byteLength": len(positions) + len(indices)}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": len(positions)},
                        {"buffer": 0, "byteOffset": len(positions), "byteLength": len(indices)}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": vertices, "type": "VEC3",
                       "min": [0.0, 0.0, -10.0], "max": [float(side), float(side), 10.0]},
                      {"bufferView": 1, "componentType": 5125, "count": 6 * side * side, "type": "SCALAR"}],
    }
    text = json.dumps(document).encode()
    text += b" " * (-len(text) % 4)
    binary = bytes(positions) + bytes(indices)
    with open(path, "wb") as out:
        out.write(struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(text) + 8 + len(binary)))
        out.write(struct.pack("<II", len(text), 0x4E4F534A) + text)
        out.write(struct.pack("<II", len(binary), 0x004E4942) + binary)
    print("%s: %d-triangle binary glTF" % (path, 2 * side * side))


def write_parts(folder, parts, materials, textures):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "parts.obj"), "w") as obj:
        if materials > 0:
            obj.write("mtllib parts.mtl\n")
        for i in range(parts):
            x, y = float(i % 200), float(i // 200)
            obj.write("o part%d\n" % i)
            if materials > 0:
                obj.write("usemtl m%d\n" % (i % materials))
            obj.write("v %g %g 0\nv %g %g 0\nv %g %g 0\nf -3 -2 -1\n" % (x, y, x + 1, y, x, y + 1))
    if materials > 0:
        with open(os.path.join(folder, "parts.mtl"), "w") as mtl:
            for m in range(materials):
                mtl.write("newmtl m%d\nKd %g 0.5 0.5\n" % (m, (m % 100) / 100.0))
                if textures:
                    mtl.write("map_Kd texture%d.png\n" % m)
    print("%s: %d parts, %d materials%s" % (folder, parts, materials, " with textures" if textures else ""))


def main(argv):
    if len(argv) >= 3 and argv[0] == "measure":
        helper, rest, floor_mib, factor, material_kib = argv[1], argv[2:], None, None, 0
        if len(rest) >= 4 and rest[0] == "--floor-mib" and rest[2] == "--factor":
            floor_mib, factor, rest = int(rest[1]), float(rest[3]), rest[4:]
            if len(rest) >= 2 and rest[0] == "--material-kib":
                material_kib, rest = float(rest[1]), rest[2:]
        measure(helper, rest, floor_mib, factor, material_kib)
    elif len(argv) >= 3 and argv[0] == "loads":
        loads(argv[1], argv[2:])
    elif len(argv) == 3 and argv[0] == "glb":
        write_glb(argv[1], int(argv[2]))
    elif len(argv) in (4, 5) and argv[0] == "parts" and argv[4:] in ([], ["textures"]):
        write_parts(argv[1], int(argv[2]), int(argv[3]), len(argv) == 5)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
