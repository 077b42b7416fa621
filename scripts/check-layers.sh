#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a file includes across the layers upwards: src/core never sees
# Qt, the application or the command-line tool; inside the core each
# subsystem includes only itself and those below it
# (vocabulary < messages, files < transform < document < view < project < app),
# and inside the engine a file includes only those of its own level or below
# (the codec's pieces < the steps of an operation < the operations' entry
# points). In the application, likewise (gui_level below). An include path
# may not climb with "..".
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
rank() {
  case "$1" in
    vocabulary) echo 0 ;; messages | files) echo 1 ;; transform) echo 2 ;; document) echo 3 ;; view) echo 4 ;;
    project) echo 5 ;; app) echo 6 ;; *) echo 9 ;;
  esac
}
# The engine's files by level; a file not named here is at the lowest.
level() {
  case "$1" in
    transform/partial_source | transform/codec_setup | transform/lossless | transform/blocks) echo 1 ;;
    transform/execute | transform/block_encoder | transform/source_blocks | transform/drop_blocks | \
      transform/grid_steps | transform/thumbnail) echo 2 ;;
    transform/grid | transform/place_plan | transform/jpeg_transform) echo 3 ;;
    *) echo 0 ;;
  esac
}
while IFS= read -r -d '' file; do
  sub=$(echo "$file" | cut -d/ -f3)
  own=$(rank "$sub")
  stem=${file#src/core/}
  stem=${stem%.*}
  own_level=$(level "$stem")
  while IFS= read -r line; do
    n=${line%%:*}
    text=${line#*:}
    bad=""
    if [[ $text =~ \#[[:space:]]*include[[:space:]]*[\"\<][^\"\>]*\.\. ]]; then
      bad="a path that climbs with .."
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\<(Q[A-Za-z]*|qt[a-z]*)[/\>] ]]; then
      bad="a Qt header"
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\"(gui|cli)/ ]]; then
      bad="the ${BASH_REMATCH[1]} layer"
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\"core/([a-z_]+)/([a-z_]+)\.h\" ]]; then
      other_sub=${BASH_REMATCH[1]}
      other=$(rank "$other_sub")
      if [ "$other" -gt "$own" ]; then
        bad="core/$other_sub, above its own subsystem"
      elif [ "$other_sub" = "$sub" ] && [ "$(level "$other_sub/${BASH_REMATCH[2]}")" -gt "$own_level" ]; then
        bad="core/$other_sub/${BASH_REMATCH[2]}.h, a file above its own in the engine"
      fi
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\"[^\"]+/ ]]; then
      bad="a path outside the core"
    fi
    if [ -n "$bad" ]; then
      echo "$file:$n: includes $bad: $text" >&2
      status=1
    fi
  done < <(grep -n '#[[:space:]]*include' "$file")
done < <(find src/core \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
# The application's layers likewise: its documents < their views < the
# project's dialogs < the commands and the rest of the shell < the main
# window < the application object < main(). The commands speak to the
# main window through an interface of their own, never through its header.
gui_level() {
  case "$1" in
    gui/document/*) echo 0 ;; gui/view/*) echo 1 ;; gui/project/*) echo 2 ;;
    gui/app/main_frame) echo 4 ;; gui/app/quiltwin_app) echo 5 ;; gui/app/main) echo 6 ;;
    gui/app/*) echo 3 ;; *) echo 9 ;;
  esac
}
while IFS= read -r -d '' file; do
  stem=${file#src/}
  stem=${stem%.*}
  own=$(gui_level "$stem")
  while IFS= read -r line; do
    n=${line%%:*}
    text=${line#*:}
    if [[ $text =~ \#[[:space:]]*include[[:space:]]*\"(gui/[a-z_]+/[a-z_]+)\.h\" ]]; then
      other=$(gui_level "${BASH_REMATCH[1]}")
      if [ "$other" -gt "$own" ]; then
        echo "$file:$n: includes ${BASH_REMATCH[1]}.h, above its own layer: $text" >&2
        status=1
      fi
    fi
  done < <(grep -n '#[[:space:]]*include' "$file")
done < <(find src/gui \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
# Outside the core too, no include path climbs with "..".
while IFS= read -r hit; do
  echo "$hit: includes a path that climbs with .." >&2
  status=1
done < <(grep -rnE '#[[:space:]]*include[[:space:]]*["<][^">]*\.\.' src tests bench resources --include='*.h' --include='*.cpp')
[ $status -eq 0 ] && echo "layers: ok"
exit $status
