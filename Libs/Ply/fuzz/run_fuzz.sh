#!/usr/bin/env bash
# Builds the PLY parser's fuzz entry with clang-14, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, then fuzzes it for a bounded time starting from the seed corpus.
#   run_fuzz.sh [seconds] [extra libFuzzer options...]     (default 60 seconds)
# New inputs go to a scratch corpus (the committed seeds stay untouched); a crash leaves its
# input in the work folder, named crash-*, and makes the script fail.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$here/../src"
seconds="${1:-60}"
shift || true
work="${PLY_FUZZ_WORK:-${TMPDIR:-/tmp}/ply-fuzz}"
mkdir -p "$work/corpus"

clang++-14 -std=c++17 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src" "$src"/PlyTypes.cpp "$src"/PlySource.cpp "$src"/PlyHeader.cpp "$src"/PlyBody.cpp \
  "$src"/PlyApi.cpp "$here"/PlyFuzzTarget.cpp -o "$work/ply_fuzz"

cd "$work"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ./ply_fuzz -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/" -print_final_stats=1 "$@" "$work/corpus" "$here/corpus"
