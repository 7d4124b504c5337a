#!/bin/bash
# Installs the build into a temporary DESTDIR and checks the tree as a user
# would meet it: the files, the programs run from there, the show finds its
# installed data, and the manual pages render and cover every option.
# Usage: install_test.sh CMAKE BUILD_DIR VERSION EXPECTED_FILE_LIST
set -u
cmake=$1 build=$2 version=$3 expected_files=$4
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR=$root/dest "$cmake" --install "$build" --prefix /usr/local >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }
prefix=$root/dest/usr/local

# Exactly the programs, the data and the pages: no test, benchmark, fuzz or tool binary.
diff <(cd "$root/dest" && find . -type f -printf '%P\n' | sort) "$expected_files" >&2 ||
  fail "the installed files differ from $expected_files"
cmp -s "$prefix/share/brontile/brontile.mod" "$build/data/brontile.mod" || fail "brontile.mod is not the build's"
cmp -s "$prefix/share/brontile/brontile.dat" "$build/data/brontile.dat" || fail "brontile.dat is not the build's"

for program in brontile modplay; do
  said=$("$prefix/bin/$program" --version 2>&1)
  [ "$said" = "$program $version" ] || fail "$program --version said '$said'"

  page=$prefix/share/man/man1/$program.1
  rendered=$(MANWIDTH=80 man --warnings=w -l "$page" 2>"$root/warnings")
  [ -s "$root/warnings" ] && fail "$program.1 renders with warnings: $(cat "$root/warnings")"
  # Every option of --help, long and short, as the page shows it.
  for option in $("$prefix/bin/$program" --help | grep -oE '^ +-[^ ]+' | tr ',' '\n' | tr -d ' '); do
    grep -qF -- "$option" <<<"$rendered" || fail "$program.1 does not name $option"
  done
done

# The wrapper makes the caller's relative paths absolute and records into the
# caller's folder without a display: it must know every option that takes a
# path and every one that makes, needs or excludes a recording.
help=$("$prefix/bin/brontile" --help)
wrapper_knows() {  # LIST_NAME OPTIONS...
  local list=$1 option
  shift
  for option in "$@"; do
    grep -qE -- "^$list=\\(.*$option( |\\))" "$prefix/bin/brontile" || fail "the brontile wrapper's $list lacks $option"
  done
}
mapfile -t taking_paths < <(grep -oE -- '--[^ ]+ [A-Z]+:PATH' <<<"$help" | cut -d' ' -f1)
mapfile -t needing_record < <(grep -oE -- '--[^ ]+( [^ ]+)? (Needs|Excludes):( --[^ ]+)* --record' <<<"$help" | cut -d' ' -f1)
wrapper_knows path_options "${taking_paths[@]}"
wrapper_knows recording_options --headless --record "${needing_record[@]}"

# The show from folders the user might be in. Exit code 124 (the time limit
# reached) means the show had both files; 2 is its runtime error for the
# picture file it could not open. Outputs land in the caller's folder.
run_show() {  # FOLDER EXPECTED_CODE ARGUMENTS...
  local folder=$1 expected=$2
  shift 2
  (cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/brontile" --time-limit 5 "$@" >/dev/null 2>&1)
  local code=$?
  [ "$code" = "$expected" ] || fail "brontile $* in $folder exited with $code, not $expected"
}
mkdir -p "$root/empty" "$root/own_module" "$root/headless"
run_show "$root/empty" 124 --trace-ports=ports.txt
[ -s "$root/empty/ports.txt" ] || fail "--trace-ports=ports.txt did not land in the caller's folder"
[ -s "$root/empty/brontile-recording/events.tsv" ] || fail "the default recording did not land in the caller's folder"
run_show "$root/headless" 124 --headless --record rec
[ -s "$root/headless/rec/brontile.wav" ] || fail "--record rec did not land in the caller's folder"
if [ -e "$prefix/share/brontile/rec" ] || [ -e "$prefix/share/brontile/brontile-recording" ]; then
  fail "a recording was written into the installed data's folder"
fi
(cd "$root/headless" && "$prefix/bin/brontile" --headless --time-limit 1 --trace-ports - 2>/dev/null | grep -q out8) ||
  fail "--trace-ports - did not write to standard output"
if [ -e "$root/headless/-" ] || [ -e "$prefix/share/brontile/-" ]; then fail "--trace-ports - wrote a file named -"; fi
# As --record's folder, - is a folder's name like any other.
mkdir -p "$root/dash"
run_show "$root/dash" 124 --record -
[ -s "$root/dash/-/brontile.wav" ] || fail "--record - did not land in the caller's folder"
if [ -e "$prefix/share/brontile/-" ]; then fail "--record - recorded into the installed data's folder"; fi
# A folder holding the show's module is the show's folder, as on DOS.
cp "$build/data/brontile.mod" "$root/own_module/"
run_show "$root/own_module" 2 --headless

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "installed tree checked"
