#!/usr/bin/env bash
# Installs what is missing, builds, runs every test headless in the sandbox prefixes, builds the
# product a second time elsewhere to check that its bytes are the same, then the fuzzers.
# Where this machine's kernel runs no 32-bit code, the 32-bit suite runs in an emulated x86-64
# machine whose kernel does (scripts/vm-run.sh), after a check of that machine itself. Each
# lane's time is printed, and the output ends with the 32-bit suite's summary.
#   QB_BUILD_DIR     build directory (default: <top>/build)
#   QB_PREFIXES      the prefixes that run the 32-bit suite: win64, win32 or both (the default
#                    where this kernel runs 32-bit code; win64 in the emulated machine, where
#                    each prefix costs minutes: see the README)
#   QB_PREFIX_CACHE  where prefixes are kept from clone to clone, made once per machine (default:
#                    ~/.cache/qbinstaller/prefixes; empty: none kept; see make-prefix.sh)
#   QB_FUZZ_SECONDS  fuzzing time per target after its corpus replays (default: 4)
#   QB_LANE          native (the suite here), emulated (in the emulated machine, even where this
#                    kernel runs 32-bit code: to measure that lane) or auto (the default: native
#                    where this kernel runs 32-bit code)
#   QB_TWIN          1: where the suite runs in the emulated machine, the product's 64-bit twin
#                    (the same sources built for x86_64) and its suite run here beside it, as a
#                    quick extra lane that doesn't stand in for the product (default: 0; its
#                    build took the processors that the emulated machine needs)
#   QB_BUSY_LOOPS    busy loops (sh -c 'while :; do :; done') kept running from start to end, to
#                    see the command hold on a busy machine: 2 on 2 cores make it about three times
#                    slower (default: 0)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QB_BUILD_DIR:-$top/build}
case ${QB_PREFIXES:-both} in
  win64 | win32 | both) ;;
  *) echo "test: QB_PREFIXES is win64, win32 or both, not $QB_PREFIXES" >&2; exit 2 ;;
esac
where=${QB_LANE:-auto}
case $where in
  auto | native | emulated) ;;
  *) echo "test: QB_LANE is native, emulated or auto, not $where" >&2; exit 2 ;;
esac
twin_too=${QB_TWIN:-0}
case $twin_too in 0 | 1) ;; *) echo "test: QB_TWIN is 0 or 1, not $twin_too" >&2; exit 2 ;; esac
busy=${QB_BUSY_LOOPS:-0}
case $busy in ''|*[!0-9]*) echo "test: QB_BUSY_LOOPS is a number, not $busy" >&2; exit 2 ;; esac
"$top/scripts/setup-host.sh"
# Asked once Wine is installed: before, a fresh machine whose kernel runs 32-bit code would
# look like one whose kernel doesn't.
if [ "$where" = auto ]; then
  if /usr/lib/wine/wine --version >/dev/null 2>&1; then where=native; else where=emulated; fi
fi
if [ "$where" = native ]; then prefixes=${QB_PREFIXES:-both}; else prefixes=${QB_PREFIXES:-win64}; fi
case $prefixes in
  win64) pick=(-LE win32) kinds=(wine:win64) ;;
  win32) pick=(-LE win64) kinds=(wine32:win32) ;;
  both) pick=() kinds=(wine:win64 wine32:win32) ;;
esac
mkdir -p "$build"
build=$(cd "$build" && pwd)

# However the run ends, no wineserver of ours keeps running and no sandbox under /tmp stays.
sandboxes=("$build/wine" "$build/wine32" "$build/twin64/wine")
loops=()
beside= running=
# kill_tree PID: ends a process and everything it started.
kill_tree() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do kill_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
stop_all() {
  [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null || true
  [ -z "$beside" ] || kill_tree "$beside"
  [ -z "$running" ] || kill_tree "$running"
  for root in "${sandboxes[@]}"; do
    [ -e "$root" ] || [ -L "$root" ] || continue
    "$top/scripts/wine-server.sh" "$root" "$build" stop || true
  done
}
trap stop_all EXIT
trap 'exit 130' INT TERM HUP
for ((i = 0; i < busy; i++)); do
  sh -c 'while :; do :; done' &
  loops+=($!)
done
[ "$busy" -eq 0 ] || echo "test: $busy busy loops run until the end (${loops[*]})"

# build DIR ARCH [CMAKE ARGS...]: configures and builds the product and its tests for ARCH
# (i686 or x86_64), and the demo's and the benchmark's programs, which share the tests'
# driver: a change there must not break them unseen.
build() {
  cmake -S "$top" -B "$1" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/$2-mingw.cmake" "${@:3}" >/dev/null
  cmake --build "$1" -j"$(nproc)" --target all removal_bench
  cmake -S "$top/bench" -B "$1/bench" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/$2-mingw.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$1/bench" -j"$(nproc)"
}
# lane NAME COMMAND...: runs one lane, says how long it took and keeps that for the recap.
recap=()
status=0
lane() {
  local name=$1 started=$SECONDS code=0
  shift
  echo "test: lane: $name"
  # In the background, so that a signal to this script ends the lane at once: bash runs its
  # trap only once a foreground command has ended, but at once during a wait.
  "$@" &
  running=$!
  wait "$running" || code=$?
  running=
  lane_ended "$name" "$started" "$code"
}
# lane_ended NAME STARTED CODE: says how a lane that began at STARTED (seconds) ended.
lane_ended() {
  local name=$1 started=$2 code=$3 took
  took=$((SECONDS - started))
  took="$((took / 60)) min $((took % 60)) s"
  if [ "$code" -eq 0 ]; then
    recap+=("test:   $name: passed in $took")
  else
    recap+=("test:   $name: FAILED (exit code $code) in $took")
    status=1
  fi
  echo "test: lane: ${recap[-1]#test:   }"
}
# The same commit gives the same bytes in another folder.
rebuild() { "$top/scripts/check-rebuild.sh" "$build"; }
# The pure text parsers, fuzzed natively: each replays its committed corpus, then is fuzzed for
# a few seconds from it (scripts/fuzz.sh alone is for long runs).
fuzz() {
  rm -rf "$build/fuzz/corpus"
  QB_FUZZ_BUILD_DIR=$build/fuzz QB_FUZZ_SECONDS=${QB_FUZZ_SECONDS:-4} "$top/scripts/fuzz.sh"
}

if [ "$where" = native ]; then
  # Every test in a 64-bit prefix (the product under WoW64, as on users' machines), the folder
  # rules, removal and end-to-end tests in a 32-bit one too: a wineserver each, side by side.
  lane "build of the 32-bit product and its suite" build "$build" i686 -DQB_SANDBOX_DIR="$build" -DQB_TIME_SCALE=1
  [ "$status" -eq 0 ] || exit 1
  suite() { (cd "$build" && ctest --output-on-failure -j2 "${pick[@]}") | tee "$build/suite.log"; }
  lane "the 32-bit suite here, prefixes: $prefixes" suite
  lane "same bytes from another folder" rebuild
  lane "fuzzers" fuzz
  echo "test: lanes:"
  printf '%s\n' "${recap[@]}"
  echo "test: the whole command: $((SECONDS / 60)) min $((SECONDS % 60)) s"
  echo "test: the 32-bit suite's summary:"
  sed -n '/tests passed\|tests failed/,$p' "$build/suite.log"
  exit "$status"
fi

# The sandboxes of the 32-bit suite are on the emulated machine's own disks, at a path that only
# the guest has: the share of the build tree can't hold Wine's server socket. Each prefix is
# made there once per machine, on a disk image kept in the cache folder and named by its stamp
# (Wine's packages, the prefix script, the kind, the user: the guest runs as root, so Wine runs
# as nobody), and again only when one of those changes. A run gets the image read only, under
# a layer of its own that goes with the machine: no test writes into the kept prefix.
guest_sandboxes=/var/tmp/qb-emulated-sandboxes
cache=${QB_PREFIX_CACHE-${XDG_CACHE_HOME:-$HOME/.cache}/qbinstaller/prefixes}
# The 64-bit prefix's entries run in two sandboxes side by side there (wine and wine_b, made
# from one kept prefix), as the two prefixes' entries did: the machine has two processors.
[ "${kinds[0]}" != wine:win64 ] || kinds=(wine:win64 wine_b:win64 "${kinds[@]:1}")
sandbox_disks=() to_make=() made=()
for kind in "${kinds[@]}"; do
  folder=$guest_sandboxes/${kind%%:*} arch=${kind#*:}
  if [ -z "$cache" ]; then
    sandbox_disks+=(--local "$folder")
    continue
  fi
  image=$cache/emulated-$arch-$("$top/scripts/make-prefix.sh" --stamp "$arch" null nobody | sha256sum | cut -c1-16).img
  sandbox_disks+=(--seed "$folder" "$image")
  if [ ! -s "$image" ] && [[ " ${made[*]} " != *" $image "* ]]; then
    to_make+=(--write "$folder" "$image.new.$$")
    made+=("$folder $arch $image")
  fi
done
if [ "${QB_LANE:-auto}" = emulated ]; then
  echo "test: QB_LANE=emulated: the 32-bit suite runs in the emulated machine, as where this"
  echo "test: machine's kernel runs no 32-bit code."
else
  echo "test: this machine's kernel runs no 32-bit code, so the 32-bit QBinstaller100.exe and its"
  echo "test: 32-bit suite can't run here."
fi
cat <<'TXT'
test: They are built here; the suite runs in an emulated x86-64
test: machine (QEMU) whose kernel runs 32-bit code: every test in a 64-bit prefix (the product
test: under WoW64, as on every Windows sold today); with QB_PREFIXES=both, the folder-rule,
test: record, install, removal and end-to-end tests in a 32-bit one too.
TXT
# The emulated machine is about four times slower than this one: the entries' limits are scaled.
lane "build of the 32-bit product and its suite (here)" build "$build" i686 -DQB_SANDBOX_DIR="$guest_sandboxes" \
  -DQB_TIME_SCALE=5 -DQB_SECOND_WIN64=ON
[ "$status" -eq 0 ] || exit 1
image() { (cd "$build" && ctest --output-on-failure -R '^(product_image|signed_product|signed_product_image)$'); }
lane "the 32-bit product's image, unsigned and signed (here)" image
lane "the emulated machine runs 32-bit code and returns its exit code" \
  env QB_BUILD_DIR="$build" "$top/scripts/vm-check.sh"
[ "$status" -eq 0 ] || exit 1
suite_log=$build/emulated-suite.log
# The signed copy that the suite runs was made and checked here, in the image's lane.
signed_here=(-E '^signed_product$' -FS '^signed$')
# Each entry there has its own limit; the machine's is for a machine that never powers off, and
# is as long as CI's 90 minutes allow after the lanes before it, so that a slow machine that would
# still end in time is not stopped.
# make_sandboxes: makes the missing prefixes in one run of the emulated machine, side by side,
# and keeps them in the cache folder; kept ones of the same kind with another stamp go.
make_sandboxes() {
  local line folder arch image jobs=() code=0
  for line in "${made[@]}"; do
    read -r folder arch image <<<"$line"
    jobs+=("QB_PREFIX_CACHE= $(printf '%q ' "$top/scripts/make-prefix.sh" "$folder" null "$build" "$arch")&")
  done
  echo "test: making the emulated machine's prefixes ($prefixes), kept in $cache"
  mkdir -p "$cache"
  chmod 700 "$cache"
  # Left by a run that was stopped: each is named by the process that made it.
  for image in "$cache"/emulated-*.img.new.*; do
    [ ! -e "$image" ] || kill -0 "${image##*.}" 2>/dev/null || rm -f -- "$image"
  done
  QB_VM_TIMEOUT=1800 "$top/scripts/vm-run.sh" "${to_make[@]}" \
    bash -c "set -e; ${jobs[*]} for job in \$(jobs -p); do wait \$job; done" || code=$?
  for line in "${made[@]}"; do
    read -r folder arch image <<<"$line"
    if [ "$code" -eq 0 ]; then
      mv -f "$image.new.$$" "$image"
      for old in "$cache/emulated-$arch-"*.img; do [ "$old" = "$image" ] || rm -f -- "$old"; done
    else
      rm -f "$image.new.$$"
    fi
  done
  return "$code"
}
emulated() {
  local started=$SECONDS
  [ ${#made[@]} -eq 0 ] || make_sandboxes || return 1
  cd "$build" && QB_PREFIX_CACHE= QB_VM_TIMEOUT=${QB_VM_TIMEOUT:-$((5100 - (SECONDS - started)))} \
    "$top/scripts/vm-run.sh" "${sandbox_disks[@]}" ctest --output-on-failure -j2 "${pick[@]}" "${signed_here[@]}"
}
# The emulated machine's suite, the longest lane, runs beside the lanes here; its output follows
# theirs.
suite_name="the 32-bit suite in the emulated machine, prefixes: $prefixes"
echo "test: lane: $suite_name (beside the lanes below; its output follows theirs)"
suite_started=$SECONDS
emulated >"$suite_log" 2>&1 </dev/null &
beside=$!
# The twin's entries share the processors with the emulated machine: their limits are tripled.
twin() { build "$build/twin64" x86_64 -DQB_TIME_SCALE=3 && (cd "$build/twin64" && ctest --output-on-failure); }
if [ "$twin_too" = 1 ]; then
  echo "test: QB_TWIN=1: the product's 64-bit twin (the same sources built for x86_64) runs here"
  echo "test: beside the emulated machine, as a quick extra lane; it doesn't stand in for the product."
  lane "64-bit twin: build and suite in a 64-bit prefix (here, quick extra lane)" twin
fi
lane "same bytes from another folder (here)" rebuild
lane "fuzzers (here)" fuzz
echo "test: lane: $suite_name: waiting for it"
code=0
wait "$beside" || code=$?
beside=
cat "$suite_log"
lane_ended "$suite_name" "$suite_started" "$code"

echo "test: lanes:"
printf '%s\n' "${recap[@]}"
echo "test: the whole command: $((SECONDS / 60)) min $((SECONDS % 60)) s"
echo "test: the 32-bit suite's summary, from the emulated machine:"
sed -n '/tests passed\|tests failed/,$p' "$suite_log"
exit "$status"
