#!/bin/sh
# Measures what the driver takes to compile, link and first draw each program of the corpus of
# public shader programs (Debian's piglit and glmark2-data, the npm packages three, lygia and
# glsl-noise), and the heavy public programs heavy.py writes, and sums both up (README.md tells how
# and what came out). Needs ShaderCorpusTrial built (in the build folder's bench/; BUILD_DIR names
# another build folder), Debian's piglit and glmark2-data installed, and the npm registry for the
# three packages; writes into work/ here. JOBS sets the children run at once for the corpus (3).
#   bench/shadertrial/corpus/trial.sh
set -e
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
work="$here/work"
mkdir -p "$work"
cd "$here"
[ -d node_modules/three ] && [ -d node_modules/lygia ] && [ -d node_modules/glsl-noise ] || npm ci --no-audit --no-fund
python3 extract.py --out "$work/corpus.jsonl" --skipped "$work/skipped.tsv"
python3 heavy.py --out "$work/heavy.jsonl"
"$build/bench/ShaderCorpusTrial" --jobs "${JOBS:-3}" "$work/corpus.jsonl" "$work/trial.tsv" 2> "$work/trial.log"
# One at a time, with room for what the corpus never needs.
"$build/bench/ShaderCorpusTrial" --jobs 1 --cpu-limit 900 --wall-limit 1800 "$work/heavy.jsonl" "$work/heavy.tsv" \
  2> "$work/heavy.log"
python3 trial_summary.py "$work/trial.tsv" | tee "$work/trial-summary.txt"
echo
python3 trial_summary.py "$work/heavy.tsv" | tee "$work/heavy-summary.txt"
