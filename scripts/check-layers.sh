#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a library under src/ includes a header of a layer it may not use, so the one-way
# dependencies of the libraries hold as the code grows:
#   base <- settings, widgets, syntax;  base, settings, widgets <- xi;  everything <- editor.
# qsp, the language on plain text, needs none of them, and only the editor uses it.
# Includes are resolved the way the compiler does: rooted at src/ or relative to the file.
set -euo pipefail

src="$(cd "$(dirname "$0")/../src" && pwd)"

# What each library folder may include besides itself.
declare -A may_use=(
    [platform/base]=""
    [platform/settings]="platform/base"
    [platform/widgets]="platform/base"
    [syntax]="platform/base"
    [qsp]=""
    [xi]="platform/base platform/settings platform/widgets"
    [editor]="platform/base platform/settings platform/widgets syntax qsp xi"
)

# Sets `layer` to the library folder a path under src/ belongs to, or to nothing.
find_layer() {
    layer=""
    local candidate
    for candidate in "${!may_use[@]}"; do
        if [[ "$1" == "$candidate/"* ]]; then
            layer="$candidate"
            return
        fi
    done
}

# Sets `target` to the path under src/ that an include in a file names, or to nothing when it
# lies elsewhere (Qt, the standard library).
find_target() {
    local file="$1" include="$2"
    target=""
    find_layer "$include"
    if [[ -n "$layer" ]]; then
        target="$include"
        return
    fi
    local beside="${file%/*}/$include"
    [[ -e "$src/$beside" ]] || return 0
    if [[ "$beside" == *"./"* ]]; then
        beside="$(realpath -m "$src/$beside")"
        beside="${beside#"$src/"}"
    fi
    target="$beside"
}

include_line='^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">]'
violations=0
while IFS= read -r match; do
    [[ "$match" =~ $include_line ]] || continue
    file="${BASH_REMATCH[1]}" line="${BASH_REMATCH[2]}" include="${BASH_REMATCH[3]}"
    find_layer "$file"
    user="$layer"
    [[ -z "$user" ]] && continue
    find_target "$file" "$include"
    find_layer "$target"
    [[ -z "$layer" || "$layer" == "$user" || " ${may_use[$user]} " == *" $layer "* ]] && continue
    echo "src/$file:$line: $user may not include $target, a header of $layer"
    violations=$((violations + 1))
done < <(cd "$src" && grep -rnE '^[[:space:]]*#[[:space:]]*include' --include='*.cpp' \
             --include='*.h' . | sed 's|^\./||')

if ((violations > 0)); then
    echo "$violations include(s) point up the layers; see docs/architecture.md"
    exit 1
fi
echo "Includes point down the layers."
