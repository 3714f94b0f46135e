#!/usr/bin/env bash
# Prints what a fresh clone's scripts/test.sh costs in CPU time (user + system of every process it
# runs: configure, compiler, linker, tests), on a clean build folder, as CI's first run sees it.
# A benchmark, not a test: it takes as long as the build and the whole suite.
#
#   bench/buildcost/build_cost.sh [cold|warm|both] [jobs]
#
#   cold  ccache off (CCACHE_DISABLE=1): CI's first run on a machine without a cache.
#   warm  ccache on, its cache filled by a first build of the same commit beforehand: CI right
#         after a session's own build of the same sources.
# The clone is of this repository's HEAD; it and its build folders go into a temporary folder that
# is removed afterwards. jobs defaults to the number of processors.
set -euo pipefail

mode="${1:-both}"
jobs="${2:-$(nproc)}"
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/vyr-build-cost.XXXXXX")"
trap 'rm -rf "$work"' EXIT

git clone -q --no-hardlinks "$repo" "$work/clone"
commit="$(git -C "$work/clone" rev-parse --short HEAD)"

# Children's CPU seconds so far (user, system), from this shell's own accounting of the processes
# it has waited for: every process below them is counted once it has ended. The builtin runs in
# this shell (a command substitution would report a subshell's children instead).
children_cpu() {
    times >"$work/times"
    tail -n 1 "$work/times" | awk '{
        split($1, u, /m|s/); split($2, s, /m|s/);
        printf "%.1f %.1f\n", u[1] * 60 + u[2], s[1] * 60 + s[2] }'
}

# print_cpu <label> <cpu before> <cpu after> <wall seconds or empty>
print_cpu() {
    awk -v l="$1" -v b="$2" -v a="$3" -v w="$4" 'BEGIN {
        split(b, x, " "); split(a, y, " "); u = y[1] - x[1]; s = y[2] - x[2];
        printf "  %-16s %6.1f CPU-min (user %5.1f + sys %5.1f)", l, (u + s) / 60, u / 60, s / 60;
        if (w != "") printf ", %5.1f min wall", w / 60;
        printf "\n" }'
}

# run_phase <label> <command...>: runs the command, prints its CPU minutes, returns its status.
run_phase() {
    local label="$1"; shift
    local before after status=0
    children_cpu >"$work/cpu"; before="$(cat "$work/cpu")"
    local start=$SECONDS
    "$@" >"$work/$label.log" 2>&1 || status=$?
    children_cpu >"$work/cpu"; after="$(cat "$work/cpu")"
    print_cpu "$label" "$before" "$after" $((SECONDS - start))
    if [ "$status" -ne 0 ]; then
        echo "  $label failed (status $status); last lines of its log:"
        tail -n 20 "$work/$label.log" | sed 's/^/    /'
    fi
    return "$status"
}

# One clean run of the README's test command: configure and build, then the suite.
measure() {
    local name="$1" build="$2"
    rm -rf "$build"
    echo "$name ($commit, $jobs jobs):"
    export BUILD_DIR="$build" JOBS="$jobs"
    local before
    children_cpu >"$work/cpu"; before="$(cat "$work/cpu")"
    run_phase build "$work/clone/scripts/build.sh" || return 1
    (cd "$build" && run_phase tests ctest --parallel "$jobs") || true
    children_cpu >"$work/cpu"
    print_cpu "build and tests" "$before" "$(cat "$work/cpu")" ""
}

"$repo/scripts/deps.sh" >/dev/null

case "$mode" in
cold | both)
    CCACHE_DISABLE=1 measure "cold (no ccache)" "$work/build-cold"
    ;;&
warm | both)
    echo "filling the cache with a first build of the same sources..."
    rm -rf "$work/build-warm"
    BUILD_DIR="$work/build-warm" JOBS="$jobs" "$work/clone/scripts/build.sh" >"$work/fill.log" 2>&1
    measure "warm (ccache filled)" "$work/build-warm"
    ;;
esac
