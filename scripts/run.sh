#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts Quiltwin. It starts in the
# folder you call it from, so that quiltwin.inf and drop/ are looked up
# there and file names are taken as you typed them.
set -euo pipefail
here=$(pwd)
repo=$(cd "$(dirname "$0")/.." && pwd)
bash "$repo/scripts/install-deps.sh"
bash "$repo/scripts/build.sh"
cd "$here"
exec "$repo/build/bin/quiltwin" "$@"
