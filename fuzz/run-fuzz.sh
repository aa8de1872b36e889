#!/usr/bin/env bash
# Builds one fuzz target with clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of its own, and runs it for a bounded time.
# Usage: fuzz/run-fuzz.sh [target] [seconds]   (defaults: protocol_fuzz, 20)
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/.." && pwd)"
TARGET="${1:-protocol_fuzz}"
SECONDS_TO_RUN="${2:-20}"
BUILD="${VARNEL_FUZZ_BUILD_DIR:-${VARNEL_BUILD_DIR:-$ROOT/build}/fuzz-clang}"

if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$HERE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" --target "$TARGET"

# The corpus lives in the build folder and grows from run to run; findings land beside it.
# Seeds kept in the repo (fuzz/corpus/<target>) are read too, never written.
CORPUS="$BUILD/corpus/$TARGET"
ARTIFACTS="$BUILD/artifacts/$TARGET/"
mkdir -p "$CORPUS" "$ARTIFACTS"
SEEDS=()
[ -d "$HERE/corpus/$TARGET" ] && SEEDS=("$HERE/corpus/$TARGET")
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$BUILD/$TARGET" -max_total_time="$SECONDS_TO_RUN" -print_final_stats=1 \
  -artifact_prefix="$ARTIFACTS" "$CORPUS" "${SEEDS[@]}"
