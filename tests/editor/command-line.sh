#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the program from a terminal without any display: help and version answer on standard
# output and succeed, misuse answers on standard error with exit code 2, and a check prints the
# problems of sources as compilers print theirs. Had the program opened
# a window for any of them, the missing display would have ended it with another code.
# Usage: command-line.sh PROGRAM VERSION
set -uo pipefail
program=$1
version=$2
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
failures=0

# The user's settings of this run alone: none, so the default compiler options.
export XDG_CONFIG_HOME=$workdir/config XDG_STATE_HOME=$workdir/state

# expect ARGUMENTS EXIT_CODE STDOUT_PATTERN STDERR_PATTERN (the arguments as one word split at
# blanks; extended regular expressions, matched against the whole output; "" means empty)
expect() {
  local argument=$1 code=$2 out_pattern=$3 err_pattern=$4 actual
  # shellcheck disable=SC2086 # the arguments are split on purpose
  "$program" $argument >"$workdir/out" 2>"$workdir/err"
  actual=$?
  local out err
  out=$(<"$workdir/out")
  err=$(<"$workdir/err")
  if [[ $actual -ne $code ]] || ! [[ $out =~ ^${out_pattern}$ ]] || ! [[ $err =~ ^${err_pattern}$ ]]; then
    echo "FAIL: lorvane $argument: exit code $actual (expected $code)"
    echo "--- standard output:"; echo "$out"
    echo "--- standard error:"; echo "$err"
    failures=$((failures + 1))
  else
    echo "ok: lorvane $argument"
  fi
}

any='(.|'$'\n'')*'
expect --version 0 "Lorvane ${version//./\\.}" ""
expect --help 0 "Usage: [^ ]*lorvane \[options\] \[FILE\]${any}" ""
expect --bogus 2 "" "[^ ]*lorvane: Unknown option 'bogus'\.${any}Usage: ${any}"

cd "$workdir" || exit 1
printf '#Start\r\n-\r\n#Start\r\n-\r\n' >twice.qsps
line='[^'$'\n'']*'
expect "--check twice.qsps missing.qsps" 2 "twice\.qsps:3:1: error: ${line}Start${line}" \
  "missing\.qsps: ${line}missing\.qsps${line}"
exit $((failures > 0))
