# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for quiltwin-cli
_quiltwin_cli_ops="90 180 270 flip-h flip-v transpose transverse auto"
_quiltwin_cli_gravities="center north south east west northeast northwest southeast southwest"

_quiltwin_cli_files() {
  compopt -o filenames 2>/dev/null
  COMPREPLY+=($(compgen -f -X '!*.@(jpg|jpeg|jpe|JPG|JPEG|JPE)' -- "$1") $(compgen -d -- "$1"))
}

_quiltwin_cli() {
  local cur prev command word i
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  COMPREPLY=()
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W "crop drop join rotate --help --version" -- "$cur"))
    return
  fi
  command=${COMP_WORDS[1]}

  # The words before this one that are not options or their values, and
  # whether a "--" has ended the options.
  local -a positionals=()
  local ended=
  for ((i = 2; i < COMP_CWORD; ++i)); do
    word=${COMP_WORDS[i]}
    if [ -n "$ended" ]; then
      positionals+=("$word")
      continue
    fi
    case $word in
      --) ended=1 ;;
      --coding | --copy | --comment | --legend | --layout | --spacing | --memory | --max-memory | --jobs | --out-dir | \
        --aspect | --gravity)
        ((++i)) ;;
      -?*) ;;
      *) positionals+=("$word") ;;
    esac
  done

  if [ -z "$ended" ]; then
    case $prev in
      --coding) COMPREPLY=($(compgen -W "standard optimized arithmetic" -- "$cur")); return ;;
      --copy) COMPREPLY=($(compgen -W "none comments all" -- "$cur")); return ;;
      --legend) COMPREPLY=($(compgen -W "1 2 3" -- "$cur")); return ;;
      --aspect) COMPREPLY=($(compgen -W "1:1 3:2 2:3 4:3 3:4 4:5 5:4 16:9 9:16" -- "$cur")); return ;;
      --gravity) COMPREPLY=($(compgen -W "$_quiltwin_cli_gravities" -- "$cur")); return ;;
      --out-dir) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- "$cur")); return ;;
      --comment | --layout | --spacing | --memory | --max-memory | --jobs) return ;;
    esac
    case $cur in
      --coding=*) COMPREPLY=($(compgen -P --coding= -W "standard optimized arithmetic" -- "${cur#*=}")); return ;;
      --copy=*) COMPREPLY=($(compgen -P --copy= -W "none comments all" -- "${cur#*=}")); return ;;
      --legend=*) COMPREPLY=($(compgen -P --legend= -W "1 2 3" -- "${cur#*=}")); return ;;
      --gravity=*) COMPREPLY=($(compgen -P --gravity= -W "$_quiltwin_cli_gravities" -- "${cur#*=}")); return ;;
      -?*)
        local options="--coding --copy --comment --memory --max-memory --quiet --keep-date --help"
        case $command in
          crop) options+=" --logo --legend --out-dir --jobs --aspect --gravity --upright --extend" ;;
          drop) options+=" --in-place --out-dir --jobs" ;;
          join) options+=" --layout --spacing" ;;
          rotate) options+=" --trim --in-place --out-dir --jobs" ;;
        esac
        COMPREPLY=($(compgen -W "$options --" -- "$cur"))
        return ;;
    esac
  fi

  # rotate OP FILE... or rotate SRC DST OP: the operation comes first or
  # third.
  if [ "$command" = rotate ]; then
    local first=${positionals[0]-}
    if [ ${#positionals[@]} -eq 0 ]; then
      COMPREPLY=($(compgen -W "$_quiltwin_cli_ops" -- "$cur"))
      _quiltwin_cli_files "$cur"
      return
    fi
    if [ ${#positionals[@]} -eq 2 ] && [[ " $_quiltwin_cli_ops " != *" $first "* ]]; then
      COMPREPLY=($(compgen -W "$_quiltwin_cli_ops" -- "$cur"))
      return
    fi
  fi
  _quiltwin_cli_files "$cur"
}
shopt -s extglob 2>/dev/null
complete -F _quiltwin_cli quiltwin-cli
