#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, checks it against Debian's policy with lintian (any error or
# warning fails), and tries it on this machine as a user would: installs it with apt, runs the
# installed program, validates the installed desktop entry and metainfo, checks that the system
# registered the file type and the menu entry, and removes the package again, also when a step
# fails. Needs root.
set -euo pipefail
cd "$(dirname "$0")/.."

make package
shopt -s nullglob
packages=(build/release/lorvane_*.deb)
if [[ ${#packages[@]} -ne 1 ]]; then
  echo "expected one package in build/release, found ${#packages[@]}" >&2
  exit 1
fi

# The change log's newest entry names the version being packaged.
package_version=$(dpkg-deb --field "${packages[0]}" Version)
changelog_version=$(dpkg-parsechangelog --file resources/debian/changelog --show-field Version)
if [[ $package_version != "$changelog_version" ]]; then
  echo "the package is version $package_version, its change log's newest entry $changelog_version" >&2
  exit 1
fi
lintian --fail-on error,warning --no-tag-display-limit "${packages[0]}"

export DEBIAN_FRONTEND=noninteractive
trap 'apt-get remove -y -q lorvane >/dev/null 2>&1 || true' EXIT
apt-get install -y -q "./${packages[0]}"

/usr/bin/lorvane --version
desktop-file-validate /usr/share/applications/lorvane.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.lorvane.Lorvane.metainfo.xml
# Written by the triggers of the MIME and desktop-entry packages.
test -f /usr/share/mime/text/x-qsp.xml
test -f /usr/share/mime/application/x-qsp-game.xml
grep -q '^text/x-qsp=.*lorvane\.desktop' /usr/share/applications/mimeinfo.cache

trap - EXIT
apt-get remove -y -q lorvane
test ! -e /usr/bin/lorvane
echo "The package installs, runs, registers its file types and menu entry, and is removed."
