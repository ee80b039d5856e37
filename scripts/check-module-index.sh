#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the module index of docs/architecture.md and the headers under src/ differ: a header
# the index does not name, or a name in the index that no header has. The index is how a newcomer
# finds a behaviour in one hop, so it must name every header and nothing else.
# The index is the section "## Module index": a "### `src/<folder>/`" heading per library, then
# one "- `<header>` — what it holds" line per header of that folder.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"

indexed=$(awk '
    /^## / { inside = ($0 == "## Module index") }
    inside && /^### `src\// { folder = $2; gsub("`", "", folder) }
    inside && /^- `[^`]+`/ { name = $2; gsub("`", "", name); print folder name }
' "$root/docs/architecture.md" | sort)
present=$(cd "$root" && find src -name '*.h' -o -name '*.h.in' | sort)

if [[ -z "$indexed" ]]; then
    echo "docs/architecture.md has no module index" >&2
    exit 1
fi
missing=$(comm -13 <(echo "$indexed") <(echo "$present"))
stale=$(comm -23 <(echo "$indexed") <(echo "$present"))
[[ -n "$missing" ]] && echo "headers the module index does not name:"$'\n'"$missing" >&2
[[ -n "$stale" ]] && echo "module index entries with no such header:"$'\n'"$stale" >&2
[[ -z "$missing" && -z "$stale" ]]
