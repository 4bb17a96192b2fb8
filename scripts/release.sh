#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Makes a release of the committed tree: checks that it is ready, runs the
# test command, builds the Debian packages and makes the annotated tag
# vVERSION on HEAD (docs/PACKAGING.md, "Releases").
#
#   bash scripts/release.sh VERSION [--dry-run]
#
# Checks, in this order, each stopping the release with what to do:
#  - VERSION is MAJOR.MINOR.PATCH and the tag vVERSION does not exist yet;
#  - the tree has no uncommitted changes (the tag names HEAD);
#  - the project() call in CMakeLists.txt has VERSION;
#  - CHANGELOG.md has the entry "## [VERSION] - YYYY-MM-DD".
# Then `bash scripts/test.sh` must end with no failure, and scripts/debs.sh
# makes the packages into build-release/ (with the -doc package where the
# build has the docs target). --dry-run does all of it but the tag, and
# prints the tag it would make. Nothing is pushed.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: $0 VERSION [--dry-run]" >&2; exit 2; }
version="" dry_run=0
for arg in "$@"; do
  case $arg in
    --dry-run) dry_run=1 ;;
    -*) usage ;;
    *) [ -z "$version" ] || usage; version=$arg ;;
  esac
done
[ -n "$version" ] || usage

stop() { echo "release $version: $*" >&2; exit 1; }
say() { echo "release $version: $*"; }

[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || stop "a version is MAJOR.MINOR.PATCH, such as 0.3.0"
tag=v$version
git rev-parse --git-dir > /dev/null 2>&1 || stop "not in a Git checkout"
! git rev-parse -q --verify "refs/tags/$tag" > /dev/null || stop "the tag $tag exists already"
[ -z "$(git status --porcelain)" ] ||
  stop "the tree has uncommitted changes (git status): commit them first, the tag names HEAD"

cmake_version=$(sed -n 's/^project(zynsprite .*VERSION \([0-9][0-9.]*\)).*/\1/p' CMakeLists.txt)
[ "$cmake_version" = "$version" ] ||
  stop "CMakeLists.txt says VERSION ${cmake_version:-(none)} in project(): set it to $version"

entry=$(grep -E "^## \[$(sed 's/\./\\./g' <<<"$version")\]" CHANGELOG.md || true)
[ -n "$entry" ] || stop "CHANGELOG.md has no entry '## [$version] - $(date -u +%F)': rename the" \
                        "'## [Unreleased]' heading to it (and start a new empty one above)"
[[ $entry =~ ^"## [$version] - "([0-9]{4}-[0-9]{2}-[0-9]{2})$ ]] ||
  stop "CHANGELOG.md's entry reads '$entry', not '## [$version] - YYYY-MM-DD'"
date -u -d "${BASH_REMATCH[1]}" > /dev/null 2>&1 || stop "CHANGELOG.md's entry has no valid date: '$entry'"
say "checks passed (CMakeLists.txt $cmake_version, CHANGELOG.md '$entry', HEAD $(git rev-parse --short HEAD))"

say "running the test command"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
bash scripts/test.sh 2>&1 | tee "$log" || true
summary=$(grep -E '^Summary: [0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1 || true)
[[ $summary =~ ^Summary:\ [0-9]+\ passed,\ 0\ failed$ ]] || stop "the test command did not pass (${summary:-no summary})"

say "building the packages"
ZYN_DOCS=${ZYN_DOCS:-ON} bash scripts/debs.sh build-release | tee "$log"
mapfile -t packages < <(grep '\.deb$' "$log")
[ ${#packages[@]} -gt 0 ] || stop "scripts/debs.sh made no packages"

# The tag's message: the version's changelog entry.
notes=$(awk -v head="$entry" '$0 == head { keep = 1; next } keep && /^## / { exit } keep' CHANGELOG.md)
if [ $dry_run = 1 ]; then
  say "dry run: everything passed; the release would be: git tag -a $tag -m 'Zyn sprite kit $version' (on HEAD)"
else
  git tag -a "$tag" -m "Zyn sprite kit $version" -m "$notes"
  say "tagged $tag on $(git rev-parse --short HEAD); push it with: git push origin $tag"
fi
printf 'package: %s\n' "${packages[@]}"
