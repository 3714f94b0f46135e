#!/bin/sh
# The trial's cost against an older tree's, on a sample of the corpus (README.md, "Through the
# library", "Against an older tree"): each EVERYth program (10), split into two halves, drawn
# through this tree's library and the older one's at one room (1024 MiB), --grid, in the order
# new A, old A, old B, new B, so that a load that rises or falls through the run weighs on both
# trees alike; the plain figures of the sample measured once (work/sample-trial.tsv, kept for a
# later run). Needs ShaderCorpusLibraryTrial and ShaderCorpusTrial built here (BUILD_DIR) and
# ShaderCorpusLibraryTrial in OLD_BUILD, the older tree's build folder. Writes into work/:
# sample-*.jsonl, sample-{new,old}-{a,b}.tsv, their logs, the load through the run
# (sample-load.txt) and library_compare.py's tables (sample-compare.txt), which it prints too.
# JOBS sets the children run at once (3), ROOM the trials' room in MiB.
#   OLD_BUILD=/path/to/old/build bench/shadertrial/corpus/library_sample.sh [EVERY]
set -e
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
old="${OLD_BUILD:?OLD_BUILD: the build folder of the older tree}"
every="${1:-10}"
jobs="${JOBS:-3}"
room="${ROOM:-1024}"
work="$here/work"
mkdir -p "$work"
cd "$here"
if [ ! -s "$work/corpus.jsonl" ]; then
  if [ ! -d node_modules/three ] || [ ! -d node_modules/lygia ] || [ ! -d node_modules/glsl-noise ]; then
    npm ci --no-audit --no-fund
  fi
  python3 extract.py --out "$work/corpus.jsonl" --skipped "$work/skipped.tsv"
fi
awk -v n="$every" '(NR - 1) % n == 0' "$work/corpus.jsonl" > "$work/sample-$every.jsonl"
awk 'NR % 2 == 1' "$work/sample-$every.jsonl" > "$work/sample-a.jsonl"
awk 'NR % 2 == 0' "$work/sample-$every.jsonl" > "$work/sample-b.jsonl"

# The machine's load every 30 s while the runs last.
while :; do
  echo "$(date +%H:%M:%S) $(cut -d' ' -f1-3 /proc/loadavg)"
  sleep 30
done > "$work/sample-load.txt" &
sampler=$!
trap 'kill "$sampler" 2> /dev/null' EXIT

if [ ! -s "$work/sample-trial.tsv" ] || [ "$(cat "$work/sample-trial.every" 2> /dev/null)" != "$every" ]; then
  "$build/bench/ShaderCorpusTrial" --jobs "$jobs" "$work/sample-$every.jsonl" "$work/sample-trial.tsv" \
    2> "$work/sample-trial.log"
  echo "$every" > "$work/sample-trial.every"
fi
draw() { # tree build half
  echo "$(date +%H:%M:%S) $1 $3" >> "$work/sample-order.txt"
  "$2/bench/ShaderCorpusLibraryTrial" --jobs "$jobs" --room-mib "$room" --grid "$work/sample-$3.jsonl" \
    "$work/sample-$1-$3.tsv" 2> "$work/sample-$1-$3.log"
}
: > "$work/sample-order.txt"
draw new "$build" a
draw old "$old" a
draw old "$old" b
draw new "$build" b
echo "$(date +%H:%M:%S) done" >> "$work/sample-order.txt"
for tree in new old; do
  { cat "$work/sample-$tree-a.tsv"; tail -n +2 "$work/sample-$tree-b.tsv"; } > "$work/sample-$tree.tsv"
done
python3 library_compare.py "$work/sample-trial.tsv" "$work/sample-old.tsv" "$work/sample-new.tsv" \
  | tee "$work/sample-compare.txt"
