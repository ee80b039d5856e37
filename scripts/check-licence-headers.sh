#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a tracked source, build or script file does not carry the project's licence
# identifier in its first two lines (the second, after a #! line).
set -euo pipefail
cd "$(dirname "$0")/.."
identifier='SPDX-License-Identifier: GPL-3.0-or-later'
missing=0
while IFS= read -r -d '' file; do
  if ! head -n 2 "$file" | grep -qF "$identifier"; then
    echo "no licence identifier: $file" >&2
    missing=1
  fi
done < <(git ls-files -z '*.cpp' '*.h' '*.h.in' '*CMakeLists.txt' '*.sh' Makefile .ci/run)
exit "$missing"
