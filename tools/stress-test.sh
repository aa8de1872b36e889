#!/usr/bin/env bash
# Runs the whole suite (./test) several times in a row while CPU-bound processes keep every core
# busy beside it, and reports each run's failures, time and load average. A suite that passes
# here does not depend on the machine's speed.
#
#   tools/stress-test.sh [RUNS] [-- ARGS FOR ./test]
#   VARNEL_STRESS_LOAD=N     load processes (default 2 x nproc)
#   VARNEL_BUILD_DIR=DIR     the build to test (default build/), for example a sanitizer build
#
# The load processes are started and ended by their process ids, also when a run fails or the
# script is interrupted; none outlives it.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

RUNS=3
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  RUNS="$1"
  shift
fi
[ "${1:-}" = "--" ] && shift
case "$RUNS" in
  '' | *[!0-9]* | 0) echo "usage: $0 [RUNS] [-- ARGS FOR ./test]" >&2; exit 2 ;;
esac
LOAD="${VARNEL_STRESS_LOAD:-$(( 2 * $(nproc) ))}"
case "$LOAD" in
  '' | *[!0-9]*) echo "VARNEL_STRESS_LOAD must be a number" >&2; exit 2 ;;
esac

LOAD_PIDS=()
TEST_PID=
LOG_DIR="$(mktemp -d "${TMPDIR:-/tmp}/varnel-stress.XXXXXX")"

stop_test() {
  if [ -n "$TEST_PID" ]; then
    kill "$TEST_PID" 2>/dev/null
    wait "$TEST_PID" 2>/dev/null
    TEST_PID=
  fi
}
stop_load() {
  local pid
  for pid in "${LOAD_PIDS[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${LOAD_PIDS[@]}"; do
    wait "$pid" 2>/dev/null
  done
  LOAD_PIDS=()
}
trap 'stop_load' EXIT
trap 'stop_test; stop_load; exit 130' INT
trap 'stop_test; stop_load; exit 143' TERM

start_load() {
  local i
  for ((i = 0; i < LOAD; ++i)); do
    # A busy loop of the shell itself: no child it could leave behind.
    bash -c 'while :; do :; done' &
    LOAD_PIDS+=("$!")
  done
}

load_average() { cut -d' ' -f1-3 /proc/loadavg; }

# Build first, without the load, so that each run times the tests alone.
"$ROOT/tools/bootstrap.sh" || exit 1

echo "stress: $RUNS run(s) of ./test $* beside $LOAD CPU-bound processes on $(nproc) cores; logs in $LOG_DIR"
failed_runs=0
for ((run = 1; run <= RUNS; ++run)); do
  start_load
  log="$LOG_DIR/run$run.log"
  start=$(date +%s.%N)
  # In the background, so that a signal reaches the traps at once, not after the run.
  "$ROOT/test" "$@" >"$log" 2>&1 &
  TEST_PID=$!
  wait "$TEST_PID"
  status=$?
  TEST_PID=
  end=$(date +%s.%N)
  load="$(load_average)"
  stop_load
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  summary="$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)"
  ctest_time="$(sed -n 's/^Total Test time (real) = *//p' "$log" | tail -n 1)"
  echo "run $run: ${summary:-no summary (exit $status)}; ${seconds} s (CTest ${ctest_time:-?}); load average $load"
  if [ "$status" -ne 0 ]; then
    failed_runs=$((failed_runs + 1))
    # CTest's list of failed tests, or the end of the log when it did not get that far.
    if grep -q 'The following tests FAILED' "$log"; then
      sed -n '/The following tests FAILED/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' | sed 's/^/  /'
    else
      tail -n 20 "$log" | sed 's/^/  /'
    fi
  fi
done
echo "stress: $((RUNS - failed_runs)) of $RUNS run(s) green"
[ "$failed_runs" -eq 0 ]
