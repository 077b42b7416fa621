#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package in the build folder given, unpacks it, and runs
# what it installs: quiltwin-cli --version and a crop, the desktop entry and
# metainfo through the desktop's validators, the man pages and completion.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/out/*.deb)
dpkg-deb -x "$deb" "$work/root"
root=$work/root/usr

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libjpeg62-turbo libqt6widgets6 libexiv2; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

for f in bin/quiltwin bin/quiltwin-cli share/applications/quiltwin.desktop \
  share/icons/hicolor/scalable/apps/quiltwin.svg share/metainfo/org.quiltwin.Quiltwin.metainfo.xml \
  share/man/man1/quiltwin.1.gz share/man/man1/quiltwin-cli.1.gz share/bash-completion/completions/quiltwin-cli \
  share/doc/quiltwin/copyright share/doc/quiltwin/changelog.gz \
  share/quiltwin/drop/logo_2x2.jpg share/quiltwin/translations/quiltwin_de.qm; do
  [ -e "$root/$f" ] || fail "missing /usr/$f"
done

version=$("$root/bin/quiltwin-cli" --version)
[[ $version == "quiltwin-cli "* ]] || fail "--version said: $version"
cd "$work"
"$root/bin/quiltwin-cli" crop "$root/share/quiltwin/drop/logo_2x2.jpg" frame.jpg 16x16+16+0 --quiet
[ "$(head -c 2 frame.jpg | od -An -tx1 | tr -d ' ')" = ffd8 ] || fail "the crop wrote no JPEG"

grep -q '^Exec=quiltwin %F$' "$root/share/applications/quiltwin.desktop" || fail "the desktop entry's Exec is not 'quiltwin %F'"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$root/share/applications/quiltwin.desktop"; fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/share/metainfo/org.quiltwin.Quiltwin.metainfo.xml" >/dev/null
fi
bash -n "$root/share/bash-completion/completions/quiltwin-cli"
# What a distribution's checker says: no error and no warning.
if command -v lintian >/dev/null; then
  lintian --suppress-tags-from-file /dev/null "$deb" >"$work/lintian.log" 2>&1 || true
  if grep -E '^(E|W): ' "$work/lintian.log" >&2; then fail "lintian found the errors and warnings above"; fi
fi
echo "package: $(basename "$deb") unpacks and runs"
