#!/bin/sh
# What each program of the corpus of public shader programs takes to draw over a whole full-HD
# view on the wall clock, its first frame and steady frames (README.md, "Frames at full HD"), and
# the blur passes blur.py writes at 1000x400 and full HD. Runs the corpus as given (uniforms at 0);
# then the programs that covered less than the whole view again with their float matrices at the
# identity, and those that still did with their vertex stage's position at the grid's corner
# (--cover); then the heaviest again one at a time, and the blur passes; and sums it all up.
# Needs ShaderCorpusFrameTime built (in the build folder's bench/; BUILD_DIR names another build
# folder) and what trial.sh needs; writes into work/ here: fullhd-zero.tsv, fullhd-identity.tsv,
# fullhd-cover.tsv, fullhd-heaviest-1.tsv and -2.tsv, blur-*.tsv, their logs and
# fullhd-summary.txt, which it prints too, and the machine's load through the run
# (fullhd-load.txt). JOBS sets the children run at once (4). With --sample the corpus run takes frame_sample.py's sample (work/sample.jsonl)
# instead of the whole corpus (an hour and a half or more on a shared machine).
#   bench/shadertrial/corpus/frame_time.sh [--sample]
set -e
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bench="$build/bench/ShaderCorpusFrameTime"
work="$here/work"
mkdir -p "$work"
cd "$here"
if [ ! -s "$work/corpus.jsonl" ]; then
  [ -d node_modules/three ] && [ -d node_modules/lygia ] && [ -d node_modules/glsl-noise ] || npm ci --no-audit --no-fund
  python3 extract.py --out "$work/corpus.jsonl" --skipped "$work/skipped.tsv"
fi
programs="$work/corpus.jsonl"
if [ "${1:-}" = --sample ]; then
  python3 frame_sample.py "$work/corpus.jsonl" "$work/sample.jsonl"
  programs="$work/sample.jsonl"
fi
# The records of $1 whose results in $2 say they drew and covered less than the view ($4 "nogs":
# those without a geometry stage only; "top": instead, the 20 heaviest by either frame), into $3.
pick() {
  python3 - "$@" <<'PICK'
import csv, json, sys
csv.field_size_limit(sys.maxsize)
with open(sys.argv[2], encoding="utf-8", newline="") as f:
    rows = [r for r in csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE) if r["outcome"] == "ok"]
how = sys.argv[4] if len(sys.argv) > 4 else ""
if how == "top":
    names = set()
    for key in ("first_ms", "steady_ms"):
        names |= {r["name"] for r in sorted(rows, key=lambda r: -float(r[key]))[:20]}
else:
    names = {r["name"] for r in rows if float(r["covered"]) < 0.99}
with open(sys.argv[1], encoding="utf-8") as f, open(sys.argv[3], "w", encoding="utf-8") as out:
    for line in f:
        if not line.strip():
            continue
        record = json.loads(line)
        if record["name"] in names and not (how == "nogs" and any(s["stage"] == "geometry" for s in record["stages"])):
            out.write(line)
PICK
}
run() {
  uptime >> "$work/fullhd-load.txt"
  "$bench" --as-gib 8 "$@"
}
: > "$work/fullhd-load.txt"
run --jobs "${JOBS:-4}" "$programs" "$work/fullhd-zero.tsv" 2> "$work/fullhd-zero.log"
pick "$programs" "$work/fullhd-zero.tsv" "$work/uncovered.jsonl"
run --jobs "${JOBS:-4}" --identity-matrices "$work/uncovered.jsonl" "$work/fullhd-identity.tsv" 2> "$work/fullhd-identity.log"
pick "$work/uncovered.jsonl" "$work/fullhd-identity.tsv" "$work/uncovered2.jsonl" nogs
run --jobs "${JOBS:-4}" --identity-matrices --cover "$work/uncovered2.jsonl" "$work/fullhd-cover.tsv" 2> "$work/fullhd-cover.log"
# The heaviest again, one at a time, twice (matrices at the identity, --cover): what the load of
# the runs above made of them.
python3 frame_summary.py "$work/fullhd-zero.tsv" --covering "$work/fullhd-identity.tsv" \
  --covering "$work/fullhd-cover.tsv" --merged "$work/fullhd-merged.tsv" > /dev/null
pick "$programs" "$work/fullhd-merged.tsv" "$work/heaviest.jsonl" top
for pass in 1 2; do
  run --jobs 1 --identity-matrices --cover "$work/heaviest.jsonl" "$work/fullhd-heaviest-$pass.tsv" 2>> "$work/fullhd-heaviest.log"
done
# The blur passes, one at a time, three runs each.
python3 blur.py --out "$work/blur.jsonl"
for size in 1000x400 1920x1080; do
  for pass in 1 2 3; do
    run --jobs 1 --size "$size" "$work/blur.jsonl" "$work/blur-$size-$pass.tsv" 2>> "$work/blur.log"
  done
done
uptime >> "$work/fullhd-load.txt"
{
  python3 frame_summary.py "$work/fullhd-zero.tsv" --covering "$work/fullhd-identity.tsv" \
    --covering "$work/fullhd-cover.tsv"
  for f in "$work"/fullhd-heaviest-?.tsv "$work"/blur-*-?.tsv; do
    echo "$f"
    cut -f1,3,6,7,8,11 "$f"
  done
  cat "$work/fullhd-load.txt"
} | tee "$work/fullhd-summary.txt"
