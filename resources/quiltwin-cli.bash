# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for quiltwin-cli
_quiltwin_cli() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W "crop drop join rotate --help --version" -- "$cur"))
    return
  fi
  case $prev in
    --coding) COMPREPLY=($(compgen -W "standard optimized arithmetic" -- "$cur")); return ;;
    --copy) COMPREPLY=($(compgen -W "none comments all" -- "$cur")); return ;;
    --legend) COMPREPLY=($(compgen -W "1 2 3" -- "$cur")); return ;;
    --out-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --comment | --layout | --spacing | --max-memory | --jobs) return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "--coding --copy --comment --max-memory --quiet --keep-date --logo --legend --layout
      --spacing --trim --in-place --out-dir --jobs" -- "$cur"))
    return
  fi
  if [ "${COMP_WORDS[1]}" = rotate ] && [ "$COMP_CWORD" -eq 2 ]; then
    COMPREPLY=($(compgen -W "90 180 270 flip-h flip-v transpose transverse auto" -- "$cur") $(compgen -f -X '!*.@(jpg|jpeg|jpe|JPG|JPEG|JPE)' -- "$cur"))
    return
  fi
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -f -X '!*.@(jpg|jpeg|jpe|JPG|JPEG|JPE)' -- "$cur") $(compgen -d -- "$cur"))
}
shopt -s extglob 2>/dev/null
complete -F _quiltwin_cli quiltwin-cli
