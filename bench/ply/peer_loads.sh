#!/bin/bash
# Times how long other programs take to load PLY files into memory, for the PLY benchmark.
#   peer_loads.sh REPEATS SMALL.ply FILE.ply...
# For each installed peer and file it prints "peer <name> <file> <seconds>...": one load time per
# repeat, each less the peer's median time for SMALL.ply (its start-up and exit). A peer that is
# not installed gets "skip <name> <reason>", a load that fails "fail <name> <file>". Installs
# nothing. MeshLab needs OpenGL: it runs on a virtual display of its own (Xvfb) when there is one.
set -u
repeats=$1
small=$2
shift 2
files=("$@")
export QT_QPA_PLATFORM=offscreen

now() { date +%s.%N; }

# Wall seconds of one run of the command, with "{}" standing for the file; "fail" when it fails.
run_once() {
    local file=$1
    shift
    local args=() start end
    for a in "$@"; do args+=("${a//\{\}/$file}"); done
    start=$(now)
    if ! "${args[@]}" >/dev/null 2>&1 </dev/null; then
        echo fail
        return
    fi
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# peer NAME COMMAND...: "{}" in COMMAND is the file.
peer() {
    local name=$1
    shift
    local base times t
    base=$(for _ in $(seq "$repeats"); do run_once "$small" "$@"; done | grep -v fail | median)
    if [ -z "$base" ]; then
        echo "skip $name cannot load even a one-vertex file here"
        return
    fi
    for file in "${files[@]}"; do
        times=""
        for _ in $(seq "$repeats"); do
            t=$(run_once "$file" "$@")
            if [ "$t" = fail ]; then
                times=fail
                break
            fi
            times="$times $(awk -v a="$t" -v b="$base" 'BEGIN { printf "%.6f", a - b }')"
        done
        if [ "$times" = fail ]; then
            echo "fail $name $file"
        else
            echo "peer $name $file$times"
        fi
    done
}

if command -v CloudCompare >/dev/null; then
    peer CloudCompare CloudCompare -SILENT -NO_TIMESTAMP -O {}
else
    echo "skip CloudCompare not installed (Debian package cloudcompare)"
fi

if ! command -v meshlabserver >/dev/null; then
    echo "skip MeshLab not installed (Debian package meshlab)"
elif ! command -v Xvfb >/dev/null; then
    echo "skip MeshLab needs OpenGL and no virtual display (Xvfb) is installed"
else
    display=:$((200 + $$ % 500))
    Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 2
    DISPLAY=$display QT_QPA_PLATFORM=xcb peer MeshLab meshlabserver -i {}
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
fi

# Debian's module is installed for the system's interpreter, whatever python3 a shell finds first.
python=/usr/bin/python3
if [ -x "$python" ] && "$python" -c 'import open3d' >/dev/null 2>&1; then
    # Timed inside Python, so the interpreter's and the module's start-up do not count; a mesh is
    # read as a mesh, a cloud as a cloud.
    for file in "${files[@]}"; do
        times=$("$python" - "$repeats" "$file" <<'PY' 2>/dev/null
import sys, time
import open3d as o3d
o3d.utility.set_verbosity_level(o3d.utility.VerbosityLevel.Error)
path = sys.argv[2]
mesh = path.endswith("mesh.ply")
out = []
for _ in range(int(sys.argv[1])):
    start = time.perf_counter()
    data = o3d.io.read_triangle_mesh(path) if mesh else o3d.io.read_point_cloud(path)
    out.append(time.perf_counter() - start)
    if not (data.has_vertices() if mesh else data.has_points()):
        sys.exit(1)
    del data
print(" ".join("%.6f" % t for t in out))
PY
)
        if [ -n "$times" ]; then echo "peer Open3D $file $times"; else echo "fail Open3D $file"; fi
    done
else
    echo "skip Open3D not installed (Debian package python3-open3d)"
fi

if command -v assimp >/dev/null; then
    peer assimp assimp info {} -r
else
    echo "skip assimp not installed (Debian package assimp-utils)"
fi
