#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the bash completion offers at each place of a command line.
set -u
source "$1"
cd "$(mktemp -d)" || exit 1
trap 'rm -rf "$PWD"' EXIT
touch a.jpg b.JPG notes.txt
mkdir out
failed=0

# expect "WORDS" "EXPECTED": the completion of the last word of WORDS
# (empty when WORDS ends with a space), sorted, is EXPECTED.
expect() {
  read -r -a COMP_WORDS <<<"quiltwin-cli $1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _quiltwin_cli
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  if [ "${got% }" != "$2" ]; then
    echo "'quiltwin-cli $1': offered '${got% }', expected '$2'"
    failed=1
  fi
}

expect "ro" "rotate"
expect "rotate " "180 270 90 a.jpg auto b.JPG flip-h flip-v out transpose transverse"
expect "rotate a.jpg " "a.jpg b.JPG out"
expect "rotate a.jpg b.jpg " "180 270 90 auto flip-h flip-v transpose transverse"
expect "rotate a.jpg b.jpg t" "transpose transverse"
expect "rotate --trim a.jpg --coding standard b.jpg " "180 270 90 auto flip-h flip-v transpose transverse"
expect "rotate auto a.jpg " "a.jpg b.JPG out"
expect "rotate auto a.jpg b.jpg " "a.jpg b.JPG out"
expect "rotate --out-dir " "out"
expect "rotate --t" "--trim"
expect "join --l" "--layout"
expect "crop a.jpg b.jpg 16x16 --coding " "arithmetic optimized standard"
expect "crop a.jpg --coding=o" "--coding=optimized"
expect "crop a.jpg --copy=" "--copy=all --copy=comments --copy=none"
expect "crop -- " "a.jpg b.JPG out"
expect "crop --aspect 4:5 --gravity north" "north northeast northwest"
expect "crop --gravity=s" "--gravity=south --gravity=southeast --gravity=southwest"
expect "crop --aspect 4:5 a.jpg " "a.jpg b.JPG out"
exit $failed
