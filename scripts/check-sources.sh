#!/usr/bin/env bash
# CI's look at the sources before the tests:
# - fails when a tracked C/C++ source is not as clang-format 14 writes it with the tree's
#   .clang-format files (the nearest one above each file), naming the files;
# - prints, without failing, the blocks the change repeats (the `duplicates` tool, when it is on
#   PATH; the change is everything since $VYR_CHANGE_BASE, by default the last commit) and every
#   tracked source longer than 600 lines.
#   scripts/check-sources.sh          check
#   scripts/check-sources.sh --fix    format every tracked source in place instead
# Generated sources are written into the build folder and never tracked; tracked folders named
# third_party or generated are left out all the same. JOBS sets the parallel clang-format runs.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
case "${1:-}" in
  "") ;;
  --fix) fix=1 ;;
  *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac

# Another major version formats some constructs differently, so only 14 is taken.
format_tool=""
for candidate in "${CLANG_FORMAT:-}" clang-format-14 clang-format; do
  if [ -n "$candidate" ] && command -v "$candidate" > /dev/null \
      && "$candidate" --version | grep -q "version 14\."; then
    format_tool="$candidate"
    break
  fi
done
if [ -z "$format_tool" ]; then
  echo "check-sources: clang-format 14 is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi

sources() {
  git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp' '*.hxx' \
    ':(exclude,glob)**/third_party/**' ':(exclude,glob)**/generated/**'
}

jobs="${JOBS:-$(nproc)}"
if [ "$fix" -eq 1 ]; then
  sources | xargs -0 -r -n 40 -P "$jobs" "$format_tool" -i
  exit 0
fi

report="$(mktemp)"
trap 'rm -f "$report"' EXIT
status=0
# Without --Werror, so that one run goes on past the first file that differs.
sources | xargs -0 -r -n 40 -P "$jobs" "$format_tool" --dry-run 2> "$report" || status=$?
unformatted="$(grep -oE '^[^:]+:[0-9]+:[0-9]+: warning: code should be clang-formatted' "$report" | cut -d: -f1 \
  | sort -u || true)"
if [ "$status" -ne 0 ] || [ -n "$unformatted" ]; then
  if [ -z "$unformatted" ]; then
    cat "$report" >&2
    echo "check-sources: clang-format failed" >&2
  else
    echo "check-sources: not formatted in the tree's style (scripts/check-sources.sh --fix formats them):" >&2
    printf '%s\n' "$unformatted" | sed 's/^/  /' >&2
  fi
  exit 1
fi
echo "check-sources: every tracked source is formatted"

if command -v duplicates > /dev/null; then
  base="${VYR_CHANGE_BASE:-HEAD~1}"
  if git rev-parse --verify --quiet "$base^{commit}" > /dev/null; then
    echo "check-sources: blocks the change since $base repeats (for a look, not a verdict):"
    duplicates --change --base "$base" || true
  fi
fi

long="$(sources | xargs -0 -r wc -l | awk '$2 != "total" && $1 > 600 { print "  " $1 " lines: " $2 }' | sort -k3)"
if [ -n "$long" ]; then
  echo "check-sources: tracked sources over 600 lines:"
  echo "$long"
fi
