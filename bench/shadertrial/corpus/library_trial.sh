#!/bin/sh
# The two corpus checks of the shader trial (README.md, "Through the library"): every program of the
# corpus drawn through the library, its trial first, at the trial rooms of a 4 GiB and a 2 GiB
# machine (1024 and 512 MiB; 30 s of processor time), with the driver's shader cache on in a new
# folder per program; set against the plain figures of trial.sh's work/trial.tsv (made first when
# missing, the corpus alone). Needs ShaderCorpusLibraryTrial and ShaderCorpusTrial built (in the
# build folder's bench/; BUILD_DIR names another build folder), and what trial.sh needs. Writes
# into work/: library-1024.tsv, library-512.tsv, their logs and library-summary.txt, which it
# prints too. JOBS sets the children run at once (3); ROOMS the rooms in MiB ("1024 512"); the
# arguments go to ShaderCorpusLibraryTrial (--grid: the programs drawn on a model's mesh).
#   bench/shadertrial/corpus/library_trial.sh [--grid]
set -e
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
work="$here/work"
mkdir -p "$work"
cd "$here"
if [ ! -s "$work/corpus.jsonl" ]; then
  [ -d node_modules/three ] && [ -d node_modules/lygia ] && [ -d node_modules/glsl-noise ] || npm ci --no-audit --no-fund
  python3 extract.py --out "$work/corpus.jsonl" --skipped "$work/skipped.tsv"
fi
if [ ! -s "$work/trial.tsv" ]; then
  "$build/bench/ShaderCorpusTrial" --jobs "${JOBS:-3}" "$work/corpus.jsonl" "$work/trial.tsv" 2> "$work/trial.log"
fi
runs=""
for room in ${ROOMS:-1024 512}; do
  "$build/bench/ShaderCorpusLibraryTrial" --jobs "${JOBS:-3}" --room-mib "$room" "$@" "$work/corpus.jsonl" \
    "$work/library-$room.tsv" 2> "$work/library-$room.log"
  runs="$runs $room=$work/library-$room.tsv"
done
# shellcheck disable=SC2086
python3 library_summary.py "$work/trial.tsv" $runs | tee "$work/library-summary.txt"
