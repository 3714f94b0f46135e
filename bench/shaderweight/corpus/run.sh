#!/bin/sh
# Gathers the corpus of public shader programs (Debian's piglit and glmark2-data, the npm packages
# three, lygia and glsl-noise), compiles each with the driver, weighs each as the scene graph does
# for a machine of 4 GiB (MACHINE_MIB sets another) and prints what the weigher refuses of what
# the driver compiles. Needs the tree built (ShaderCorpusCompile and ShaderCorpusWeigh in the build
# folder's bench/; BUILD_DIR names another build folder), Debian's piglit and glmark2-data installed,
# and the npm registry for the three packages; writes into work/ here.
#   bench/shaderweight/corpus/run.sh
set -e
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
work="$here/work"
mkdir -p "$work"
cd "$here"
[ -d node_modules/three ] && [ -d node_modules/lygia ] && [ -d node_modules/glsl-noise ] || npm ci --no-audit --no-fund
python3 extract.py --out "$work/corpus.jsonl" --skipped "$work/skipped.tsv"
"$build/bench/ShaderCorpusCompile" --jobs 3 "$work/corpus.jsonl" "$work/results.tsv" 2> "$work/mesa.log"
python3 prepare.py "$work/corpus.jsonl" "$work/programs"
"$build/bench/ShaderCorpusWeigh" "$work/programs/programs.tsv" --machine-mib "${MACHINE_MIB:-4096}" > "$work/weights.tsv"
python3 compare.py "$work/results.tsv" "$work/weights.tsv"
