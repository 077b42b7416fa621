#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Brings the translations up to date with the texts of the sources (new
# texts come in unfinished, texts gone leave) and names what is left to
# translate; exits 1 while any is.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
status=0
for ts in translations/*.ts; do
  # English holds only the few texts whose source is not English, by hand.
  [ "$ts" = translations/quiltwin_en.ts ] && continue
  "$lupdate" -silent -locations none -no-obsolete src -ts "$ts"
  if grep -q 'type="unfinished"' "$ts"; then
    echo "$ts: to translate:" >&2
    grep -B1 'type="unfinished"' "$ts" | sed -n 's|.*<source>\(.*\)</source>|  \1|p' >&2
    status=1
  fi
done
exit $status
