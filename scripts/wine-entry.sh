#!/usr/bin/env bash
# wine-entry.sh WINEROOT BUILD NAME LIMIT COMMAND [ARGS...]
# Runs one CTest entry NAME in the sandbox WINEROOT: COMMAND is a test program (*.exe, run
# through wine-run.sh) or a script that runs programs there itself. The entry
#   - works on its own copies of the programs it starts or copies (the product, its test build,
#     the signed copy), in BUILD/programs/NAME, which the tests find through QB_PROGRAMS
#     (P:\programs\NAME): no other entry ever holds them;
#   - ends, with everything it started, LIMIT seconds less a margin after it began, before
#     CTest's own limit (LIMIT) would end only this script and leave its Wine processes running;
#   - leaves no process behind in the sandbox, when it passes, fails, is ended or interrupted.
# Every process it starts carries QB_ENTRY in its environment, and Wine hands the environment on
# to the programs those start. The entries of a sandbox run one at a time (CTest's lock), so a
# process of the sandbox that carries QB_ENTRY when an entry begins or ends is one left behind;
# the sandbox's server and its own services, started before the entries, carry none.
set -u
root=$(realpath -m "$1") build=$2 name=$3 limit=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
prefix=$root/prefix   # as wine-run.sh names it, links resolved

# leftovers: the ids of the processes of this sandbox that an entry started.
leftovers() {
  local files
  # (grep says 2 when a process ended while it was read, whatever it found)
  files=$(grep -lzx -- "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null)
  [ -n "$files" ] || return 0
  grep -lz '^QB_ENTRY=' $files 2>/dev/null | sed 's|^/proc/\([0-9]*\)/environ$|\1|'
}
# sweep WHY: ends them, and waits until they are gone: their handles go with them, so no later
# entry finds a file held or a window open.
sweep() {
  local pids names tries=0
  pids=$(leftovers)
  [ -n "$pids" ] || return 0
  # The desktop's own process, which a program started, outlives it by a few seconds: it goes
  # unannounced.
  names=$(for p in $pids; do tr '\0' ' ' </proc/$p/cmdline 2>/dev/null | cut -c1-70; done |
          grep -v '^C:\\windows\\system32\\explorer.exe /desktop' | sed 's/ *$/;/')
  [ -z "$names" ] || echo "wine-entry: $name: ending what $1:" $names
  while [ -n "$pids" ] && [ $tries -lt 100 ]; do
    kill -KILL $pids 2>/dev/null
    sleep 0.1
    pids=$(leftovers)
    tries=$((tries + 1))
  done
  [ -z "$pids" ] || echo "wine-entry: $name: processes $pids would not end" >&2
}

sweep "an earlier entry left running"

# The entry's own copies of the programs, made anew each time from the build's.
copies=$build/programs/$name
rm -rf -- "$copies"
mkdir -p "$copies"
for program in QBinstaller100.exe QBinstaller100_test_build.exe QBinstaller100-signed.exe; do
  [ ! -f "$build/bin/$program" ] || cp -- "$build/bin/$program" "$copies/"
done
chmod -R a+rX "$build/programs"

case $1 in
  *.exe | *.EXE) set -- "$here/wine-run.sh" "$root" "$@" ;;
esac
# The margin lets this script end the entry before CTest does: a tenth of the limit, 15 s at least.
margin=$((limit / 10))
[ "$margin" -ge 15 ] || margin=15
own_limit=$((limit - margin))
QB_ENTRY=$name QB_PROGRAMS="P:\\programs\\$name" timeout -k 5 "$own_limit" "$@" &
child=$!
trap 'kill -KILL $child 2>/dev/null; sweep "was running when the entry was interrupted"; exit 130' INT TERM HUP
wait "$child"
code=$?
if [ "$code" -eq 124 ]; then
  echo "wine-entry: $name: ended at its own limit of $own_limit s (CTest's is $limit s)" >&2
fi
sweep "the entry left running"
exit "$code"
