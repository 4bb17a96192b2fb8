#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Runs a command on the committed tree in a new Debian 12 (bookworm) root, as
# on a machine that has never built the project: only what the project's own
# scripts install is there.
#
#   bash scripts/clean-room.sh COMMAND [ARG...]     e.g. bash scripts/clean-room.sh bash scripts/test.sh
#
# - The tree is `git archive HEAD` of this repository (uncommitted changes are
#   left out), unpacked at /src in the root; COMMAND runs there as root.
# - The pristine root (mmdebstrap, variant apt: the essential packages and
#   apt) is made once per machine and kept as a tarball in
#   /var/cache/zynsprite-clean-room (ZYN_CLEAN_ROOM_CACHE to change); each run
#   unpacks a fresh copy and removes it afterwards, also when the command fails.
# - The root's apt sources and download settings are the host's own, so it
#   uses the same Debian mirror.
# - /var/lib/dpkg/status.new-root is the root's package database as it was
#   made, before the command ran.
# - The command runs chrooted in private mount and PID namespaces with proc,
#   dev, sys and a tmpfs /tmp mounted, and only HOME, PATH, TERM,
#   LANG=C.UTF-8 and CI (when set) in its environment. Whatever it leaves
#   running ends with it.
#
# Needs root (runs itself with sudo otherwise), mmdebstrap (installed when
# missing) and a Debian or Ubuntu host with apt. Exits with COMMAND's code.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARG...]" >&2; exit 2; }
if [ "$(id -u)" -ne 0 ]; then
  exec sudo env ${CI+CI="$CI"} ${TERM+TERM="$TERM"} bash "$0" "$@"
fi
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
suite=bookworm
cache=${ZYN_CLEAN_ROOM_CACHE:-/var/cache/zynsprite-clean-room}
started=$SECONDS
say() { echo "clean-room: $*" >&2; }

if ! command -v mmdebstrap >/dev/null; then
  say "installing mmdebstrap"
  DEBIAN_FRONTEND=noninteractive apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends mmdebstrap
fi

# The host's apt configuration for reaching its mirror: its enabled source
# lists, and the apt.conf.d settings of its downloads (Acquire::...: proxies,
# snapshot validity and the like).
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -s "$f" ] && grep -qE '^[[:space:]]*(deb|Types:)' "$f" && sources+=("$f")
done
[ ${#sources[@]} -gt 0 ] || { say "the host has no apt sources to copy"; exit 1; }
aptconf=()
for f in /etc/apt/apt.conf.d/*; do
  [ -f "$f" ] && grep -q '^[[:space:]]*Acquire' "$f" && aptconf+=("$f")
done
include=()
cat "${sources[@]}" | grep -q 'https://' && include=(--include=ca-certificates)

# The cached root is named after everything it is made from.
key=$( { echo "$suite apt ${include[*]}"; cat "${sources[@]}" "${aptconf[@]}"; } | sha256sum | cut -c1-16)
pristine=$cache/$suite-apt-$key.tar
mkdir -p "$cache"
if [ ! -s "$pristine" ]; then
  exec 9>"$cache/lock"
  flock 9
  if [ ! -s "$pristine" ]; then
    say "making the pristine $suite root (once per machine): $pristine"
    opts=()
    for f in "${aptconf[@]}"; do opts+=(--aptopt="$f"); done
    rm -f "$pristine.part"
    mmdebstrap --quiet --variant=apt --format=tar "${include[@]}" "${opts[@]}" \
      "$suite" "$pristine.part" "${sources[@]}"
    mv "$pristine.part" "$pristine"
  fi
  exec 9>&-
fi

work=$(mktemp -d /var/tmp/zynsprite-clean-room.XXXXXX)
child=
cleanup() {
  # unshare waits for its child with SIGTERM and SIGINT blocked; killed, it
  # takes the namespace's first process with it (--kill-child), and with that
  # everything in the namespace.
  if [ -n "$child" ]; then
    kill -KILL "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

root=$work/root
mkdir "$root"
tar -C "$root" --numeric-owner -xpf "$pristine"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# The package database of the new root, kept as it is before the command
# runs, so that a command can tell what an install brings onto a new root
# (scripts/package-check.sh --deb does).
cp -p "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/status.new-root"
# A root made by mmdebstrap has no /etc/hosts: localhost must resolve for
# the web tests (the browser's driver is reached at localhost).
if ! grep -qsE '^[[:space:]]*127\.0\.0\.1[[:space:]].*\blocalhost\b' "$root/etc/hosts"; then
  printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >>"$root/etc/hosts"
fi
mkdir "$root/src"
git -C "$repo" archive --format=tar HEAD | tar -C "$root/src" -xf -
say "root ready in $((SECONDS - started)) s; running: $* (tree at $(git -C "$repo" rev-parse --short HEAD))"

env_keep=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
          "TERM=${TERM:-dumb}" LANG=C.UTF-8
          # Tells the project's scripts that this root is thrown away afterwards,
          # so that they may install into /usr (the package check's .deb).
          ZYN_CLEAN_ROOM=1)
[ -z "${CI+set}" ] || env_keep+=("CI=$CI")

run_started=$SECONDS
status=0
# In the background, in a process group of its own (so that it keeps the
# usual signal dispositions), and waited for, so that an interrupt reaches the
# traps above at once.
set -m
unshare --mount --pid --fork --kill-child --propagation private bash -euc '
  root=$1; shift
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount --rbind /sys "$root/sys"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  # This shell is the namespace'"'"'s first process: it stays to reap orphans.
  status=0
  chroot "$root" /usr/bin/env -i "$@" || status=$?
  exit $status
' clean-room "$root" "${env_keep[@]}" /bin/sh -c 'cd /src && exec "$@"' sh "$@" </dev/null &
child=$!
set +m
wait "$child" || status=$?
child=
say "command ended with exit code $status after $((SECONDS - run_started)) s ($((SECONDS - started)) s in all)"
exit $status
