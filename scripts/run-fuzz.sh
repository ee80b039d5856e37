#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs libFuzzer harnesses built by `make fuzz` for a while each, one after the other.
#   scripts/run-fuzz.sh BUILD_DIR SECONDS [HARNESS]...   (all harnesses when none is named)
# With FUZZ_RUNS set in the environment, a harness also stops after that many executions,
# whichever comes first.
# New inputs a run finds go to BUILD_DIR/corpus/HARNESS, never into the tree's seed
# corpus; a crash, hang or property failure is saved under BUILD_DIR/artifacts/HARNESS/
# and stops the run with a non-zero exit.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
seconds="$2"
shift 2

# Longest input per harness: long enough for every construct, short enough that a
# harness that builds widgets or rewrites files runs thousands of inputs a second.
declare -A max_len=(
  [xml_reader]=8192 [xi_description]=4096 [event_call]=8192 [registry_file]=4096
  [ini_file]=4096 [source_file]=8192 [highlighter]=2048 [analyser]=4096
)
declare -A dictionary=(
  [xml_reader]=xml.dict [xi_description]=xml.dict [source_file]=qsp.dict [highlighter]=qsp.dict
  [analyser]=qsp.dict
)

harnesses=("$@")
[[ ${#harnesses[@]} -eq 0 ]] && harnesses=(xml_reader xi_description event_call registry_file
                                            ini_file source_file highlighter analyser)

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/support/lsan.supp:print_suppressions=0
for harness in "${harnesses[@]}"; do
  [[ -n ${max_len[$harness]:-} ]] || { echo "unknown harness: $harness" >&2; exit 2; }
  work="$build/corpus/$harness"
  artifacts="$build/artifacts/$harness"
  mkdir -p "$work" "$artifacts"
  options=(-max_total_time="$seconds" -max_len="${max_len[$harness]}" -timeout=5
           -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/")
  [[ -n ${FUZZ_RUNS:-} ]] && options+=(-runs="$FUZZ_RUNS")
  [[ -n ${dictionary[$harness]:-} ]] && options+=(-dict="$root/tests/fuzz/${dictionary[$harness]}")
  echo "== $harness: ${seconds}s"
  "$build/tests/fuzz/${harness}_fuzz" "${options[@]}" "$work" "$root/tests/fuzz/corpus/$harness"
done
