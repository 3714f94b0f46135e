#!/bin/bash
# Times how long other programs take to load PLY files into memory, for the PLY benchmark.
#   peer_loads.sh REPEATS SMALL.ply FILE.ply...
# For each installed peer and file it prints "peer <name> <file> <seconds> <seconds>...": one load
# time per repeat, each less the peer's median time for SMALL.ply (its start-up and exit). A peer
# that is not installed gets "skip <name> <reason>". Installs nothing; never needs a display.
set -u
repeats=$1
small=$2
shift 2
export QT_QPA_PLATFORM=offscreen

now() { date +%s.%N; }

# Wall seconds of one run of the command given (its output is dropped).
run_once() {
    local start end
    start=$(now)
    "$@" >/dev/null 2>&1 </dev/null
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# peer NAME COMMAND...: the file goes at the end of COMMAND.
peer() {
    local name=$1
    shift
    local base times t
    base=$(for _ in $(seq "$repeats"); do run_once "$@" "$small"; done | median)
    for file in "${files[@]}"; do
        times=""
        for _ in $(seq "$repeats"); do
            t=$(run_once "$@" "$file")
            times="$times $(awk -v a="$t" -v b="$base" 'BEGIN { printf "%.6f", a - b }')"
        done
        echo "peer $name $file$times"
    done
}

files=("$@")

if command -v CloudCompare >/dev/null; then
    peer CloudCompare CloudCompare -SILENT -NO_TIMESTAMP -O
else
    echo "skip CloudCompare not installed (Debian package cloudcompare)"
fi
if command -v meshlabserver >/dev/null; then
    peer MeshLab meshlabserver -i
else
    echo "skip MeshLab not installed (Debian package meshlab)"
fi
if python3 -c 'import open3d' >/dev/null 2>&1; then
    # Timed inside Python, so the interpreter's and the module's start-up do not count.
    for file in "${files[@]}"; do
        times=$(python3 - "$repeats" "$file" <<'PY' 2>/dev/null
import sys, time
import open3d as o3d
o3d.utility.set_verbosity_level(o3d.utility.VerbosityLevel.Error)
out = []
for _ in range(int(sys.argv[1])):
    start = time.perf_counter()
    cloud = o3d.io.read_point_cloud(sys.argv[2])
    out.append(time.perf_counter() - start)
    del cloud
print(" ".join("%.6f" % t for t in out))
PY
)
        echo "peer Open3D $file $times"
    done
else
    echo "skip Open3D not installed (Debian package python3-open3d)"
fi
if command -v assimp >/dev/null; then
    peer assimp assimp info -r
else
    echo "skip assimp not installed (Debian package assimp-utils)"
fi
