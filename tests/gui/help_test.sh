#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quiltwin --help and --version answer on standard output and exit, with no
# window and no display; in German where the locale asks for it.
set -u
app=$1
failed=0
check() {  # what, expected start of the output, arguments...
  local what=$1 start=$2
  shift 2
  local out
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= timeout 10 "$app" "$@" 2>&1)
  local status=$?
  if [ $status -ne 0 ] || [[ $out != "$start"* ]]; then
    echo "$what: exit $status, said: $out"
    failed=1
  fi
}
check "--help" "Usage: quiltwin [FILE...]" --help
check "-h after a file" "Usage: quiltwin [FILE...]" photo.jpg -h
check "--version" "quiltwin " --version
LANGUAGE= LC_ALL=de_DE.UTF-8 check "German --help" "Aufruf: quiltwin [DATEI...]" --help
exit $failed
