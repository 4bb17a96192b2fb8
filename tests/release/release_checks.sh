#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# The release script's checks and its dry run, each case on a Git repository
# of its own that holds the script, a CMakeLists.txt with a project() call, a
# CHANGELOG.md and stand-ins for the test command and the package build.
#
# Usage: release_checks.sh SOURCE_DIR
set -euo pipefail
src=${1:?usage: $0 SOURCE_DIR}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# make_repo DIR VERSION CHANGELOG-HEADING TEST-SUMMARY: a committed repository.
make_repo() {
  local dir=$1 version=$2 heading=$3 summary=$4
  mkdir -p "$dir/scripts"
  cp "$src/scripts/release.sh" "$dir/scripts/"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(zynsprite LANGUAGES CXX VERSION %s)\n' "$version" \
    > "$dir/CMakeLists.txt"
  printf '# Changelog\n\n## [Unreleased]\n\n%s\n\n### Added\n\n- Everything.\n\n## [0.1.0] - 2026-12-22\n' \
    "$heading" > "$dir/CHANGELOG.md"
  printf '#!/usr/bin/env bash\necho "%s"\n' "$summary" > "$dir/scripts/test.sh"
  printf '#!/usr/bin/env bash\necho "$PWD/%s/libzynsprite-dev_1.2.3-1_amd64.deb"\n' '${1}' > "$dir/scripts/debs.sh"
  git -C "$dir" init -q
  git -C "$dir" add -A
  git -C "$dir" -c user.name=t -c user.email=t@invalid commit -q -m tree
}

# check NAME EXPECTED-EXIT EXPECTED-TEXT DIR ARGS...: runs the script in DIR.
check() {
  local name=$1 want=$2 text=$3 dir=$4 got=0
  shift 4
  (cd "$dir" && GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@invalid bash scripts/release.sh "$@") \
    > "$scratch/out" 2>&1 || got=$?
  if [ "$got" != "$want" ] || ! grep -qF -- "$text" "$scratch/out"; then
    echo "FAILED: $name: exit $got (wanted $want), output:"; sed 's/^/  /' "$scratch/out"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

dated="## [1.2.3] - 2027-01-02"
make_repo "$scratch/ready" 1.2.3 "$dated" "Summary: 12 passed, 0 failed"
check "no version" 2 "usage:" "$scratch/ready"
check "a version of two parts" 1 "a version is MAJOR.MINOR.PATCH" "$scratch/ready" 1.2 --dry-run
check "the CMake version differs" 1 "CMakeLists.txt says VERSION 1.2.3 in project(): set it to 1.2.4" \
  "$scratch/ready" 1.2.4 --dry-run

make_repo "$scratch/unreleased" 1.2.3 "" "Summary: 12 passed, 0 failed"
check "no changelog entry" 1 "CHANGELOG.md has no entry '## [1.2.3] - " "$scratch/unreleased" 1.2.3 --dry-run
make_repo "$scratch/undated" 1.2.3 "## [1.2.3]" "Summary: 12 passed, 0 failed"
check "an entry without its date" 1 "not '## [1.2.3] - YYYY-MM-DD'" "$scratch/undated" 1.2.3 --dry-run
make_repo "$scratch/baddate" 1.2.3 "## [1.2.3] - 2027-13-45" "Summary: 12 passed, 0 failed"
check "an entry with no real date" 1 "no valid date" "$scratch/baddate" 1.2.3 --dry-run
make_repo "$scratch/failing" 1.2.3 "$dated" "Summary: 11 passed, 1 failed"
check "the test command fails" 1 "the test command did not pass (Summary: 11 passed, 1 failed)" \
  "$scratch/failing" 1.2.3 --dry-run

check "the dry run passes and makes no tag" 0 "dry run: everything passed" "$scratch/ready" 1.2.3 --dry-run
git -C "$scratch/ready" rev-parse -q --verify refs/tags/v1.2.3 > /dev/null &&
  { echo "FAILED: the dry run made the tag"; failures=$((failures + 1)); }
echo "more" >> "$scratch/ready/CHANGELOG.md"
check "uncommitted changes" 1 "uncommitted changes" "$scratch/ready" 1.2.3 --dry-run
git -C "$scratch/ready" checkout -q CHANGELOG.md

check "the release tags HEAD" 0 "tagged v1.2.3" "$scratch/ready" 1.2.3
if [ "$(git -C "$scratch/ready" cat-file -t v1.2.3 2>/dev/null)" != tag ] ||
   ! git -C "$scratch/ready" cat-file tag v1.2.3 | grep -qx -- "- Everything."; then
  echo "FAILED: v1.2.3 is no annotated tag with the changelog entry"; failures=$((failures + 1))
fi
check "a tag that exists" 1 "the tag v1.2.3 exists already" "$scratch/ready" 1.2.3 --dry-run

[ $failures = 0 ] && echo "release checks: all passed"
exit $failures
