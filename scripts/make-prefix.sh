#!/usr/bin/env bash
# make-prefix.sh WINEROOT MODE PDRIVE [ARCH]
# Makes the sandbox Wine prefix WINEROOT/prefix once (MODE "null": headless, Wine's
# null display driver; MODE "desktop": a 1024x768 virtual desktop that draws captions).
# ARCH is the kind of prefix, win32 (the default) or win64; it is said, never left to Wine.
# Drives: c: is the prefix's own, p: is PDRIVE (the build tree), t: is WINEROOT/tdrive;
# the host's / is never mapped (z: is removed).
#
# Run as root in MODE null, Wine runs as the existing unprivileged user nobody, so that
# read-only files behave as they do on Windows, in a sandbox that user owns. When nobody can
# reach the build tree (every folder above it open to others), the sandbox is WINEROOT itself;
# otherwise WINEROOT is a link to a new folder /tmp/qb-sandbox.*, whose p: is a copy of the
# programs (*.exe, *.dll) of PDRIVE's folders (bin/: the product and the tests) that
# wine-run.sh keeps up to date, and which wine-server.sh stop removes.
# No user is added and no folder this script did not make has its permissions changed.
# A prefix made for another kind or user, with another Wine or by another version of this
# script, or left half made, is made again: each sandbox is stamped with Wine's packages, this
# script's hash, the kind and the user. A sandbox is kept from run to run in its build tree.
#
# Made once per machine: a new prefix is kept in the user's cache folder, keyed by its stamp,
# and a sandbox that needs one with the same stamp gets a copy of it (a few seconds) instead of
# Wine's set-up (a minute here, minutes in the emulated machine). The tests work on the copy;
# the kept one is never written after it is made, and one with another stamp goes.
#   QB_PREFIX_CACHE  the folder of kept prefixes (default: ~/.cache/qbinstaller/prefixes, or
#                    under $XDG_CACHE_HOME); empty: none kept, each sandbox makes its own
#
# make-prefix.sh --stamp ARCH MODE USER: prints the stamp of such a prefix made by USER (empty:
# the caller's own user), for the emulated machine's kept prefixes (see test.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# stamp ARCH MODE USER: what a prefix is made from.
stamp() {
  dpkg-query -W -f='${Package}:${Architecture} ${Version}\n' wine wine32:i386 wine64 libwine:amd64 libwine:i386 \
    2>/dev/null || true
  sha256sum <"$here/make-prefix.sh"
  echo "$1 $2 user:$3"
}
if [ "${1:-}" = --stamp ]; then
  stamp "$2" "$3" "${4:-}"
  exit 0
fi
root=$(realpath -m -s "$1") mode=$2 pdrive=$(realpath -m "$3") arch=${4:-win32}
cache=${QB_PREFIX_CACHE-${XDG_CACHE_HOME:-$HOME/.cache}/qbinstaller/prefixes}

user=
if [ "$(id -u)" -eq 0 ] && [ "$mode" = null ]; then user=nobody; fi
closed=
if [ -n "$user" ]; then
  group=$(id -gn "$user")
  as_user() { setpriv --reuid="$user" --regid="$group" --clear-groups -- "$@"; }
  # closed FOLDER [FILE...]: the first folder on the way to FOLDER, from / down, that the user
  # can't search, or else the first FILE it can't read; nothing when all are open to it.
  closed() {
    local d= part parts
    IFS=/ read -ra parts <<<"${1#/}"
    for part in "${parts[@]}"; do
      d=$d/$part
      as_user test -x "$d" || { echo "$d"; return; }
    done
    shift
    for d in "$@"; do
      [ ! -e "$d" ] || as_user test -r "$d" || { echo "$d"; return; }
    done
  }
  closed=$(closed "$(dirname "$root")")
  [ -n "$closed" ] || closed=$(closed "$pdrive" "$pdrive" "$pdrive/bin" "$pdrive"/*/*.exe "$pdrive"/*/*.dll)
fi
# A sandbox in the build tree is kept from run to run; one under /tmp is made anew each time.
# A kept one's p: is this build tree and its t: its own, whichever tree and folder it was made
# for (in the emulated machine, two sandboxes may come from one kept prefix).
if [ -z "$closed" ] && [ ! -L "$root" ] && [ -f "$root/.ready" ] &&
   [ "$(cat "$root/.stamp" 2>/dev/null)" = "$(stamp "$arch" "$mode" "$user")" ]; then
  dev=$root/prefix/dosdevices
  for drive in "p:$pdrive" "t:$root/tdrive"; do
    if [ "$(readlink "$dev/${drive%%:*}:")" != "${drive#*:}" ]; then
      ln -sfn "${drive#*:}" "$dev/${drive%%:*}:"
      if [ -n "$user" ]; then chown -h "$user:$group" "$dev/${drive%%:*}:"; fi
    fi
  done
  exit 0
fi

# Whatever stands at WINEROOT goes, if it is one of ours.
"$here/wine-server.sh" "$root" "$pdrive" drop
if [ -e "$root" ] && [ -n "$(ls -A "$root")" ]; then
  echo "make-prefix: $root is no sandbox of ours and not empty; not touching it" >&2
  exit 1
fi
sandbox=$root
if [ -n "$closed" ]; then
  sandbox=$(mktemp -d /tmp/qb-sandbox.XXXXXX)
  ln -s "$sandbox" "$root"
  echo "make-prefix: $user can't enter $closed, so the sandbox is $sandbox (linked as $root)"
fi

# A prefix left half made by a failure or an interruption goes at once.
trap '[ -f "$sandbox/.ready" ] || "$here/wine-server.sh" "$root" "$pdrive" drop' EXIT

mkdir -p "$sandbox"/{prefix,tmp,home,tdrive}
echo "$arch" > "$sandbox/.arch"
p=$pdrive
if [ "$sandbox" != "$root" ]; then
  # p: is a copy of the build tree's programs, readable by the user and not writable, as the
  # build tree is. wine-run.sh refreshes it and runs programs named in the build tree from it.
  p=$sandbox/pdrive
  mkdir -p "$p"
  echo "$pdrive" > "$sandbox/.copy-of"
fi
if [ -n "$user" ]; then
  echo "$user" > "$sandbox/.user"
  chown -R "$user:$group" "$sandbox"
  [ "$sandbox" = "$root" ] || chown root:root "$sandbox/.copy-of" "$p"
fi

run() { "$here/wine-run.sh" "$root" "$@"; }
# make: Wine's set-up of a new prefix.
set_up() {
  # Wine makes a new prefix in a process of its own, and runs the command (wineboot here) only
  # once that is done, or when it gives up waiting (about 5 minutes): in the emulated machine
  # with this machine busy the set-up takes longer, and the command fails on the half-made
  # prefix while the set-up goes on. The command runs again once the set-up has ended (the
  # server ends after the prefix's last process); what Wine said each time is kept, and shown
  # when it fails.
  boot() {
    WINEDEBUG=err+all run wineboot -i >"$sandbox/wineboot.log" 2>&1 && return
    echo "make-prefix: wineboot failed in $sandbox/prefix; the end of what it said:" >&2
    tail -n 20 "$sandbox/wineboot.log" >&2
    return 1
  }
  settled() {
    echo "make-prefix: waiting for Wine's set-up to end, then once more" >&2
    run wineserver -w >/dev/null 2>&1 || true
  }
  boot || { settled && boot; } || exit 1
  if [ "$mode" = null ]; then
    run wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  else
    run wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    run wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
  fi
  run wineserver -w
}
kept=
[ -z "$cache" ] || kept=$cache/$arch-$mode-$(stamp "$arch" "$mode" "$user" | sha256sum | cut -c1-16)
if [ -n "$kept" ] && [ -f "$kept/.ready" ]; then
  echo "make-prefix: copying the $mode $arch Wine prefix kept in $kept to $sandbox/prefix"
  rm -rf "${sandbox:?}/prefix" "$sandbox/home"
  cp -a "$kept/prefix" "$kept/home" "$sandbox/"
else
  echo "make-prefix: creating the $mode $arch Wine prefix in $sandbox/prefix (about 20 s)"
  set_up
fi
dev=$sandbox/prefix/dosdevices
rm -f "$dev/z:" "$dev/p:" "$dev/t:"
ln -s "$p" "$dev/p:"
ln -s "$sandbox/tdrive" "$dev/t:"
[ -n "$user" ] && chown -h "$user:$group" "$dev/p:" "$dev/t:"
if [ -n "$kept" ] && [ ! -f "$kept/.ready" ]; then
  # Kept under a new name first, so that a half-made copy is never taken, nor one made by a run
  # beside this one overwritten; kept prefixes of this kind and mode with another stamp go.
  mkdir -p "$cache"
  chmod 700 "$cache"
  new=$(mktemp -d "$cache/.new.XXXXXX")
  cp -a "$sandbox/prefix" "$sandbox/home" "$new/"
  touch "$new/.ready"
  if mv -T "$new" "$kept" 2>/dev/null; then
    echo "make-prefix: kept a copy in $kept"
    for old in "$cache/$arch-$mode-"*; do [ "$old" = "$kept" ] || rm -rf -- "$old"; done
  else
    rm -rf -- "$new"
  fi
fi
stamp "$arch" "$mode" "$user" >"$sandbox/.stamp"
touch "$sandbox/.ready"
