#!/usr/bin/env bash
# Fails when a file includes across the layers upwards: src/core never sees
# Qt, the application or the command-line tool; inside the core each
# subsystem includes only itself and those below it
# (transform < document < view < project < app).
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
rank() {
  case "$1" in
    transform) echo 0 ;; document) echo 1 ;; view) echo 2 ;; project) echo 3 ;; app) echo 4 ;; *) echo 9 ;;
  esac
}
while IFS= read -r -d '' file; do
  own=$(rank "$(echo "$file" | cut -d/ -f3)")
  while IFS= read -r line; do
    n=${line%%:*}
    text=${line#*:}
    bad=""
    if [[ $text =~ \#[[:space:]]*include[[:space:]]*\<(Q[A-Za-z]*|qt[a-z]*)[/\>] ]]; then
      bad="a Qt header"
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\"(gui|cli)/ ]]; then
      bad="the ${BASH_REMATCH[1]} layer"
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\"core/([a-z_]+)/ ]]; then
      other=$(rank "${BASH_REMATCH[1]}")
      [ "$other" -gt "$own" ] && bad="core/${BASH_REMATCH[1]}, above its own subsystem"
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\"[^\"]+/ ]]; then
      bad="a path outside the core"
    fi
    if [ -n "$bad" ]; then
      echo "$file:$n: includes $bad: $text" >&2
      status=1
    fi
  done < <(grep -n '#[[:space:]]*include' "$file")
done < <(find src/core \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
[ $status -eq 0 ] && echo "layers: ok"
exit $status
