# The folder a run of match.sh or soak.sh works in, sourced by both. A run
# never removes what it did not make: a folder given to it must be new,
# empty, hold only what the run uses of the user's (a book), or be one an
# earlier run of the same script used (it holds the script's mark); a
# passing run removes what it made and nothing else. The caller defines
# usage_error (report and exit 2); these functions set D, the folder.

# xboard splits an engine's command at blanks, and the command holds the
# program's path and the run's folder.
unsplittable() { [[ "$1" == *[[:space:]\"\'\\]* ]]; }

# A folder's entries, hidden ones too, into the array entries.
entries_of() {
  local path
  entries=()
  for path in "$1"/* "$1"/.[!.]* "$1"/..?*; do
    if [ -e "$path" ] || [ -L "$path" ]; then entries+=("${path##*/}"); fi
  done
}

# Checks the folder before anything is made: DIR (empty: a new one in
# TMPDIR), the mark's name, and a pattern of the entries a user's folder may
# hold (a book).
check_run_folder() {  # DIR MARK ALLOWED
  local dir=$1 mark=$2 allowed=$3 entry foreign=()
  run_dir=$dir run_mark=$mark
  if [ -z "$dir" ]; then
    run_tmp=${TMPDIR:-/tmp}
    ! unsplittable "$run_tmp" || usage_error "the folder, made in TMPDIR, must not hold blanks or quotes: $run_tmp"
    return
  fi
  D=$(realpath -m -- "$dir") || usage_error "no folder $dir"
  ! unsplittable "$D" || usage_error "the folder must not hold blanks or quotes: $D"
  [ -e "$D" ] || return 0
  [ -d "$D" ] || usage_error "$D is not a folder"
  [ ! -e "$D/$mark" ] || return 0
  entries_of "$D"
  for entry in ${entries[@]+"${entries[@]}"}; do [[ "$entry" =~ $allowed ]] || foreign+=("$entry"); done
  [ ${#foreign[@]} -eq 0 ] ||
    usage_error "the folder $D holds files that are not a run's (${foreign[*]:0:5}): name a new or empty one, or one an earlier run used"
}

# Makes the folder checked (a new one named after TEMPLATE in TMPDIR, or
# the one given with any parents it lacks). earlier_run is 1 when an
# earlier run had used it: the caller removes that run's results, which it
# would take for its own, then notes the folder.
make_run_folder() {  # TEMPLATE
  local top
  run_made_from='' earlier_run=0
  if [ -z "$run_dir" ]; then
    D=$(mktemp -d "$run_tmp/$1.XXXXXX") || exit 1
    run_made_from=$D
  else
    top=$D
    while [ ! -e "$(dirname "$top")" ]; do top=$(dirname "$top"); done
    [ -e "$top" ] || run_made_from=$top
    mkdir -p "$D" || exit 1
    [ ! -e "$D/$run_mark" ] || earlier_run=1
  fi
}

# Notes what the folder holds now, none of it the run's to remove, and
# marks the folder.
note_run_folder() {
  local entry
  declare -gA run_had=()
  entries_of "$D"
  for entry in ${entries[@]+"${entries[@]}"}; do run_had[$entry]=1; done
  echo "a folder of ${0##*/}'s runs" >"$D/$run_mark"
}

# After a passing run: the folder when the run made it, else the entries
# that were not there before.
remove_what_was_made() {
  local entry
  if [ -n "$run_made_from" ]; then
    rm -rf "$run_made_from"
    return
  fi
  entries_of "$D"
  for entry in ${entries[@]+"${entries[@]}"}; do
    [ -n "${run_had[$entry]+set}" ] || rm -rf "${D:?}/$entry"
  done
}
