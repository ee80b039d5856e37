#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Accepts the highlighting outputs the golden tests wrote on a mismatch: every
# tests/editor/highlight/NAME.styled.new replaces NAME.styled. Check the change with
# `git diff tests/editor/highlight` afterwards.
set -euo pipefail
folder="$(cd "$(dirname "$0")/.." && pwd)/tests/editor/highlight"
shopt -s nullglob
outputs=("$folder"/*.styled.new)
if [[ ${#outputs[@]} -eq 0 ]]; then
    echo "No new highlighting outputs to accept."
    exit 0
fi
for output in "${outputs[@]}"; do
    mv -- "$output" "${output%.new}"
    echo "accepted ${output#"$folder"/}"
done
