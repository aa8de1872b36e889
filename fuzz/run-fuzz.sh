#!/usr/bin/env bash
# Builds one fuzz target with clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of its own, and runs it for a bounded time.
# Usage: fuzz/run-fuzz.sh [--build|--run] [target] [seconds]   (defaults: protocol_fuzz, 10)
#   --build   only build the target (the main build does this)
#   --run     only run the target built already (the tests do this, so several run at once)
# Every run starts from a fresh copy of the seed corpus kept in fuzz/corpus/<target>, so runs
# start alike; what a run adds stays in its scratch folder. Findings land in the build folder.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/.." && pwd)"
MODE=both
case "${1:-}" in
  --build) MODE=build; shift ;;
  --run) MODE=run; shift ;;
esac
TARGET="${1:-protocol_fuzz}"
SECONDS_TO_RUN="${2:-10}"
BUILD="${VARNEL_FUZZ_BUILD_DIR:-${VARNEL_BUILD_DIR:-$ROOT/build}/fuzz-clang}"

if [ "$MODE" != run ]; then
  if [ ! -f "$BUILD/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$HERE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$BUILD" --target "$TARGET" | { grep -v '^ninja: no work to do' || true; }
  [ "$MODE" = build ] && exit 0
fi

SEEDS="$HERE/corpus/$TARGET"
ARTIFACTS="$BUILD/artifacts/$TARGET/"
mkdir -p "$ARTIFACTS"
CORPUS="$(mktemp -d "$BUILD/corpus-$TARGET.XXXXXX")"
trap 'rm -rf "$CORPUS"' EXIT
[ -d "$SEEDS" ] && cp -p "$SEEDS"/. "$CORPUS"/ -r
# The compound-file reader may take no more memory than its input accounts for. libFuzzer's own
# bound on one allocation is its RSS limit, 2 GB, under which a 7 KB file asking for nearly 2 GB
# would pass unseen.
LIMITS=()
case "$TARGET" in
  compound_fuzz) LIMITS=(-malloc_limit_mb=512) ;;
esac
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"$BUILD/$TARGET" -max_total_time="$SECONDS_TO_RUN" -print_final_stats=1 "${LIMITS[@]}" \
  -artifact_prefix="$ARTIFACTS" "$CORPUS"
