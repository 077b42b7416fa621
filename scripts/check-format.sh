#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C++ file differs from what clang-format (.clang-format) makes
# of it (`clang-format -i FILE` mends one), or a source file does not name
# its licence.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
# Every source file names its licence in its first lines.
missing=$(git ls-files '*.cpp' '*.h' '*.sh' '*CMakeLists.txt' '*.bash' '*.supp' '*.1' '*.desktop' .ci/run |
  while IFS= read -r f; do head -n 2 "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || echo "$f"; done)
if [ -n "$missing" ]; then
  echo "no SPDX-License-Identifier line at the head of:" >&2
  echo "$missing" >&2
  exit 1
fi
echo "format: ok"
