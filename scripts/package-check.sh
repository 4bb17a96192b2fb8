#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Checks the project as a library, the way its users get it:
#  1. configures, builds and installs it to a prefix (the libraries only);
#  2. builds every consumer on its own against that prefix with find_package
#     and runs its tests: tests/package/consumer, examples/ when it exists,
#     and each --consumer DIR; then the program of docs/GUIDE.md, its files
#     taken out of the guide, with the CMakeLists.txt the guide prints;
#  3. find_package's version and component checks, and an install of static
#     archives without the Qt host (ZYN_WITH_QT=OFF, ZYN_SHARED=OFF) that a
#     consumer without Qt builds against;
#  4. a consumer that adds the project with add_subdirectory, and one that
#     gets it through FetchContent (the README's snippet as printed, from a
#     Git repository of the tree under test, at the ref it names), both with
#     nothing but the defaults;
#  5. the consumer compiled with pkg-config, by the README's commands (and
#     the first with --static against the static archives);
#  6. the Debian packages (scripts/debs.sh): their fields, files and
#     lintian's verdict. With --deb (as root, and only in a throwaway root
#     such as the clean room: it writes to /usr) the core packages are
#     installed with apt-get (no Qt may come with them; in the clean room,
#     also counted against the new root's package database), a consumer is
#     built against /usr with find_package and pkg-config, then the Qt host's
#     packages and the programs, every consumer again, and all are removed.
#
# The README's CMake snippets under "Use the kit in your program" must be the
# text of the consumers' build files, line for line.
#
# Usage: scripts/package-check.sh [--deb] [--consumer DIR]...
# Everything is built in build-package/ (emptied first).
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
work=$src/build-package
jobs=${JOBS:-$(nproc)}

install_deb=0
consumers=("$src/tests/package/consumer")
[ -f examples/CMakeLists.txt ] && consumers+=("$src/examples")
while [ $# -gt 0 ]; do
  case $1 in
    --deb) install_deb=1 ;;
    --consumer) consumers+=("$(cd "$2" && pwd)"); shift ;;
    *) echo "usage: $0 [--deb] [--consumer DIR]..." >&2; exit 2 ;;
  esac
  shift
done
if [ $install_deb = 1 ] && [ "$(id -u)" -ne 0 ]; then
  echo "--deb installs a package into /usr: run it as root in a throwaway root" >&2
  exit 2
fi

# Git for FetchContent, lintian for the Debian packages.
[ -f scripts/deps.sh ] && bash scripts/deps.sh git lintian
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
unset CMAKE_PREFIX_PATH PKG_CONFIG_PATH
rm -rf "$work"
mkdir -p "$work"

fail() { echo "FAILED: $*" >&2; exit 1; }

# The project's version, from its project() call: major.minor.patch.
version=$(sed -n 's/^project(zynsprite .*VERSION \([0-9]*\.[0-9]*\.[0-9]*\)).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no VERSION in the project() call of CMakeLists.txt"
IFS=. read -r major minor _ <<<"$version"
series=$major.$minor

# build_consumer NAME SOURCE [cmake arguments]: configures SOURCE on its own,
# builds it and runs its tests (there must be some).
build_consumer() {
  local name=$1 source=$2
  shift 2
  echo "== $name: $source $*"
  cmake -S "$source" -B "$work/$name" "$@" > "$work/$name.log"
  cmake --build "$work/$name" -j"$jobs" >> "$work/$name.log" || { cat "$work/$name.log"; fail "$name: build"; }
  local status=0
  ctest --test-dir "$work/$name" --no-tests=error -V -j"$jobs" > "$work/$name-tests.log" 2>&1 || status=$?
  grep -E '^[0-9]+: (headless|Qt) host|Test +#|tests passed' "$work/$name-tests.log" || true
  [ $status = 0 ] || { cat "$work/$name-tests.log"; fail "$name: tests"; }
}

# assemble NAME [KIND]: a consumer folder of the consumer's main.cpp and
# Consumer.cmake, with tests/package/KIND/CMakeLists.txt when KIND is given.
assemble() {
  local dir=$work/$1-src
  mkdir -p "$dir"
  [ -z "${2:-}" ] || cp "$src/tests/package/$2/CMakeLists.txt" "$dir/"
  cp "$src/tests/package/consumer/main.cpp" "$src/tests/package/consumer/Consumer.cmake" "$dir/"
  echo "$dir"
}

# probe ok|fails PREFIX ARGS...: a project that only calls find_package(ARGS).
probe() {
  local expect=$1 prefix=$2
  shift 2
  local dir=$work/probe got
  rm -rf "$dir" && mkdir -p "$dir"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(probe LANGUAGES CXX)\nfind_package(%s)\n' "$*" \
    > "$dir/CMakeLists.txt"
  if cmake -S "$dir" -B "$dir/build" -DCMAKE_PREFIX_PATH="$prefix" > "$dir/log" 2>&1; then got=ok; else got=fails; fi
  [ $got = $expect ] || { cat "$dir/log"; fail "find_package($*) $got"; }
  # CMake's reason, on one line.
  local why
  why=$(tr -s ' \n' ' ' < "$dir/log" |
        sed -n -e 's/.*Reason given by package: \(.*\) -- Configuring incomplete.*/: \1/p' \
               -e 's/.*\(compatible with requested version "[^"]*"\).*/: none \1/p')
  echo "find_package($*): $got, as it should$why"
}

# The README section "Use the kit in your program", up to the next section.
readme_section() { sed -n '/^## Use the kit in your program/,/^## [^#]/p' README.md; }

echo "== 0. The README's snippets are the consumers' text"
mkdir -p "$work/snippets"
readme_section | awk -v dir="$work/snippets" '
  /^```cmake/ { n++; keep = 1; next }
  /^```/ { keep = 0 }
  keep && NF { print > (dir "/" n ".cmake") }'
for snippet in "$work"/snippets/*.cmake; do
  match=""
  for f in tests/package/*/CMakeLists.txt; do
    missing=$(grep -vxF -f "$f" "$snippet" || true)
    [ -n "$missing" ] || { match=$f; break; }
  done
  [ -n "$match" ] || { cat "$snippet"; fail "this README snippet is in no consumer's CMakeLists.txt"; }
  echo "README snippet $(basename "$snippet" .cmake) ($(wc -l < "$snippet") lines) = $match"
done
mapfile -t pkgconfig_commands < <(readme_section | grep '^c++ .*pkg-config')
[ ${#pkgconfig_commands[@]} = 2 ] || fail "the README should give two pkg-config commands"

echo "== 1. Configure, build and install to $work/prefix"
cmake -S . -B "$work/project" -DCMAKE_BUILD_TYPE=Release -DZYN_PROGRAMS=OFF -DZYN_TESTS=OFF > "$work/project.log"
cmake --build "$work/project" -j"$jobs" >> "$work/project.log"
cmake --install "$work/project" --prefix "$work/prefix" | sed "s|$work/||"
for private in QtHostCore.h QtSound.h Raster.h Codecs.h Testing.h; do
  [ -z "$(find "$work/prefix" -name "$private")" ] || fail "private header $private installed"
done

echo "== 1b. The shared libraries: SONAME and exported symbols"
# Before 1.0 the SONAME carries the minor version. A library exports its
# public interface only: nothing of a detail namespace, the Qt host's
# internals, a file's own functions or the test hooks.
for lib in "$work"/prefix/lib/libzynsprite-{desk,headless,kit,qt}.so; do
  soname=$(objdump -p "$lib" | awk '$1 == "SONAME" { print $2 }')
  want=$(basename "$lib").$([ "$major" = 0 ] && echo "$series" || echo "$major")
  [ "$soname" = "$want" ] || fail "$(basename "$lib"): SONAME $soname, not $want"
  symbols=$(nm -D --defined-only -C "$lib")
  internal=$(grep -E 'desk::detail::|zyn::detail::|desk::qt::|anonymous namespace|desk::(SetSysColor|SetDisplayFormat|StretchBltReference|SpriteWalks)\(' <<<"$symbols" || true)
  [ -z "$internal" ] || { echo "$internal"; fail "$(basename "$lib") exports internals"; }
  echo "$(basename "$lib"): SONAME $soname, $(wc -l <<<"$symbols") symbols exported, none internal"
done

echo "== 2. Consumers against the prefix (find_package)"
for c in "${consumers[@]}"; do
  build_consumer "prefix-$(basename "$c")" "$c" -DCMAKE_PREFIX_PATH="$work/prefix"
done

echo "== 2b. The guide's program, as docs/GUIDE.md prints it, against the prefix"
cmake -DGUIDE="$src/docs/GUIDE.md" -DOUTPUT="$work/guide-src" -P "$src/cmake/GuideFiles.cmake"
build_consumer prefix-guide "$work/guide-src" -DCMAKE_PREFIX_PATH="$work/prefix"

echo "== 3. find_package: versions and components"
probe ok "$work/prefix" ZynSprite "$series" CONFIG REQUIRED
probe ok "$work/prefix" ZynSprite "$version" CONFIG REQUIRED COMPONENTS desk headless kit qt
probe ok "$work/prefix" ZynSprite "$series" CONFIG REQUIRED COMPONENTS kit headless
! grep -q '^Qt6_DIR' "$work/probe/build/CMakeCache.txt" || fail "COMPONENTS kit headless looked for Qt"
probe fails "$work/prefix" ZynSprite "$major.$((minor + 1))" CONFIG REQUIRED
[ "$minor" = 0 ] || probe fails "$work/prefix" ZynSprite "$major.$((minor - 1))" CONFIG REQUIRED
probe fails "$work/prefix" ZynSprite "$series" CONFIG REQUIRED COMPONENTS sound

# The other kind of library too: static archives, whose package config
# finds libpng again and whose targets define ZYN_STATIC for their users.
echo "== 3b. Without the Qt host, static archives: install to $work/prefix-noqt"
cmake -S . -B "$work/project-noqt" -DCMAKE_BUILD_TYPE=Release -DZYN_PROGRAMS=OFF -DZYN_TESTS=OFF \
  -DZYN_WITH_QT=OFF -DZYN_SHARED=OFF > "$work/project-noqt.log"
cmake --build "$work/project-noqt" -j"$jobs" >> "$work/project-noqt.log"
cmake --install "$work/project-noqt" --prefix "$work/prefix-noqt" > /dev/null
[ ! -e "$work/prefix-noqt/include/desk/QtHost.h" ] || fail "QtHost.h installed without the Qt host"
[ -e "$work/prefix-noqt/lib/libzynsprite-kit.a" ] && [ -z "$(find "$work/prefix-noqt" -name '*.so*')" ] ||
  fail "ZYN_SHARED=OFF installed no static archives, or shared libraries"
build_consumer prefix-noqt-consumer "$src/tests/package/consumer" -DCMAKE_PREFIX_PATH="$work/prefix-noqt"
probe ok "$work/prefix-noqt" ZynSprite "$series" CONFIG REQUIRED COMPONENTS kit headless
probe fails "$work/prefix-noqt" ZynSprite "$series" CONFIG REQUIRED COMPONENTS qt

echo "== 4. add_subdirectory and FetchContent, with the project's defaults"
sub=$(assemble subdirectory subdirectory)
ln -s "$src" "$sub/zynsprite"
build_consumer subdirectory "$sub"
# The defaults of a project that is not the top level: the libraries only.
for d in tests orbix2 orbix3 tools bench; do
  [ ! -e "$work/subdirectory/zynsprite/$d" ] || fail "add_subdirectory built $d"
done
! grep -rq --include=cmake_install.cmake 'file(INSTALL' "$work/subdirectory/zynsprite" ||
  fail "add_subdirectory adds install rules"
# The README's FetchContent snippet as printed, against a Git repository that
# holds this tree as it is now. The ref it names (GIT_TAG) must exist in this
# checkout, where it is one; the copy gets it too.
ref=$(sed -n 's/^ *GIT_TAG *\([^ )]*\).*/\1/p' tests/package/fetchcontent/CMakeLists.txt)
[ -n "$ref" ] || fail "no GIT_TAG in tests/package/fetchcontent/CMakeLists.txt"
if git -C "$src" rev-parse --git-dir > /dev/null 2>&1; then
  git -C "$src" rev-parse -q --verify "$ref^{commit}" > /dev/null ||
    fail "the README's FetchContent snippet names GIT_TAG $ref, which this repository does not have"
fi
repo=$work/fetch-repo
mkdir -p "$repo"
tar -C "$src" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$repo" -xf -
git -C "$repo" init -q
git -C "$repo" add -A
git -C "$repo" -c user.name=package-check -c user.email=package-check@invalid commit -q -m "the tree under test"
case $ref in
  v[0-9]*) git -C "$repo" tag "$ref" ;;
  *) git -C "$repo" branch -M "$ref" ;;
esac
build_consumer fetchcontent "$(assemble fetchcontent fetchcontent)" -DZYNSPRITE_REPOSITORY="file://$repo"

echo "== 5. pkg-config"
pc=$(assemble pkgconfig)
export PKG_CONFIG_PATH=$work/prefix/lib/pkgconfig
for command in "${pkgconfig_commands[@]}"; do
  echo "$command"
  (cd "$pc" && eval "$command")
done
# pkg-config gives no run path: a prefix outside the loader's folders is named
# at run time.
LD_LIBRARY_PATH=$work/prefix/lib "$pc/consumer"
LD_LIBRARY_PATH=$work/prefix/lib QT_QPA_PLATFORM=offscreen "$pc/consumer-qt" --qt
export PKG_CONFIG_PATH=$work/prefix-noqt/lib/pkgconfig
static_command=${pkgconfig_commands[0]//pkg-config /pkg-config --static }
echo "$static_command    (static archives)"
(cd "$pc" && rm -f consumer && eval "$static_command")
! ldd "$pc/consumer" | grep -q zynsprite || fail "the --static consumer links a shared libzynsprite"
"$pc/consumer"
unset PKG_CONFIG_PATH

echo "== 6. Debian packages (scripts/debs.sh)"
JOBS=$jobs ZYN_DOCS=ON bash scripts/debs.sh "$work/deb" > "$work/debs.log" 2>&1 ||
  { tail -n 40 "$work/debs.log"; fail "scripts/debs.sh"; }
soversion=$([ "$major" = 0 ] && echo "$series" || echo "$major")
declare -A deb
for name in "libzynsprite$soversion" libzynsprite-dev "libzynsprite-qt$soversion" libzynsprite-qt-dev zynsprite-demos \
            libzynsprite-doc; do
  deb[$name]=$(ls "$work"/deb/"${name}"_*.deb 2>/dev/null) || fail "no package $name"
done
# contents NAME: the paths in the package, one a line. (Its readers take the
# whole list: a grep -q that stops early would end dpkg-deb with SIGPIPE.)
contents() { dpkg-deb -c "${deb[$1]}" | awk '{ print substr($6, 2) }'; }
for name in "${!deb[@]}"; do
  echo "$(basename "${deb[$name]}"): $(contents "$name" | grep -cv '/$') files;" \
       "Depends: $(dpkg-deb -f "${deb[$name]}" Depends)"
  for f in copyright changelog.Debian.gz; do
    contents "$name" | grep -x "/usr/share/doc/$name/$f" > /dev/null || fail "$name has no /usr/share/doc/$name/$f"
  done
  for private in QtHostCore.h QtSound.h Raster.h Codecs.h Testing.h; do
    ! contents "$name" | grep "/$private\$" > /dev/null || fail "private header $private in $name"
  done
done
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
runtime=libzynsprite$soversion
for lib in desk headless kit; do
  contents "$runtime" | grep -x "/usr/lib/$multiarch/libzynsprite-$lib.so.$soversion" > /dev/null ||
    fail "$runtime has no /usr/lib/$multiarch/libzynsprite-$lib.so.$soversion"
done
# The core's -dev package needs the runtime package and nothing else: its
# headers include no other library's headers.
[ "$(dpkg-deb -f "${deb[libzynsprite-dev]}" Depends)" = "$runtime (= $version-1)" ] ||
  fail "libzynsprite-dev depends on more than $runtime"
for name in "$runtime" libzynsprite-dev; do
  ! dpkg-deb -f "${deb[$name]}" Depends | grep -qi qt || fail "$name depends on Qt"
  ! contents "$name" | grep 'QtHost\|zynsprite-qt' > /dev/null || fail "$name holds a part of the Qt host"
done
# The API reference with the guide and the form file reference as pages.
for f in index.html md_docs_GUIDE.html md_docs_FORMAT.html group__zyn__kit.html; do
  contents libzynsprite-doc | grep -x "/usr/share/doc/libzynsprite-doc/html/$f" > /dev/null || fail "libzynsprite-doc has no html/$f"
done
for program in orbix2 orbix3; do
  for f in /usr/bin/$program /usr/share/applications/$program.desktop /usr/share/man/man1/$program.1.gz \
           /usr/share/icons/hicolor/48x48/apps/$program.png; do
    contents zynsprite-demos | grep -x "$f" > /dev/null || fail "zynsprite-demos has no $f"
  done
done
# Errors fail the check; the warnings that remain are explained in docs/PACKAGING.md.
lintian --pedantic "${deb[@]}" > "$work/lintian.log" 2>&1 || true
sed 's/^/lintian: /' "$work/lintian.log" | grep -v 'root privileges'
! grep -q '^E:' "$work/lintian.log" || fail "lintian found errors"

if [ $install_deb = 1 ]; then
  echo "== 6b. The core -dev package on a new root"
  # The clean room keeps the package database of its root as it was made
  # (scripts/clean-room.sh): apt tells from it what the packages would bring
  # onto a new Debian root.
  if [ -f /var/lib/dpkg/status.new-root ]; then
    apt-get -s -o Dir::State::status=/var/lib/dpkg/status.new-root install --no-install-recommends \
      "${deb[$runtime]}" "${deb[libzynsprite-dev]}" > "$work/new-root.log"
    mapfile -t added < <(sed -n 's/^Inst \([^ ]*\) .*/\1/p' "$work/new-root.log")
    echo "apt-get install of $runtime and libzynsprite-dev on a new root: ${#added[@]} packages (${added[*]})"
    qt=$(printf '%s\n' "${added[@]}" | grep -i qt || true)
    [ -z "$qt" ] || fail "the core -dev package pulls in Qt: $qt"
  else
    echo "(no /var/lib/dpkg/status.new-root: not in the clean room, the new-root count is left out)"
  fi

  echo "== 6c. Without any Qt package: install $runtime and libzynsprite-dev, build against /usr"
  # The root is thrown away afterwards: it loses every Qt package first, so
  # that nothing here can lean on one.
  qt_packages() { dpkg-query -W -f='${binary:Package}\n' | grep -E '(^|-)qt6|^libqt' || true; }
  mapfile -t qt < <(qt_packages)
  if [ ${#qt[@]} -gt 0 ]; then
    apt-get purge -y -q "${qt[@]}" > "$work/purge.log" || { cat "$work/purge.log"; fail "apt-get purge of Qt"; }
    echo "purged ${#qt[@]} Qt packages"
  fi
  apt-get install -y -q --no-install-recommends "${deb[$runtime]}" "${deb[libzynsprite-dev]}" > "$work/apt.log" ||
    { cat "$work/apt.log"; fail "apt-get install of the core packages"; }
  grep -E '^Setting up ' "$work/apt.log" | sed 's/ (.*//; s/^/apt: /'
  [ -z "$(qt_packages)" ] || fail "installing the core packages installed Qt: $(qt_packages | tr '\n' ' ')"
  probe ok "" ZynSprite "$series" CONFIG REQUIRED
  probe fails "" ZynSprite "$series" CONFIG REQUIRED COMPONENTS qt
  build_consumer usr-core-consumer "$src/tests/package/consumer"
  pc=$(assemble pkgconfig-usr-core)
  (cd "$pc" && eval "${pkgconfig_commands[0]}")
  "$pc/consumer"

  echo "== 6d. Install the Qt host's packages and the programs, build against /usr"
  # Qt's runtime libraries come with them; no Qt development package is needed.
  apt-get install -y -q --no-install-recommends "${deb[libzynsprite-qt$soversion]}" "${deb[libzynsprite-qt-dev]}" \
    "${deb[zynsprite-demos]}" > "$work/apt.log" || { cat "$work/apt.log"; fail "apt-get install of the Qt packages"; }
  echo "apt: $(grep -c '^Setting up ' "$work/apt.log") packages set up, no Qt development package among them"
  ! qt_packages | grep -q -- '-dev' || fail "a Qt development package came with the Qt host's packages"
  for c in "${consumers[@]}"; do
    build_consumer "usr-$(basename "$c")" "$c"
  done
  pc=$(assemble pkgconfig-usr)
  for command in "${pkgconfig_commands[@]}"; do
    (cd "$pc" && eval "$command")
  done
  "$pc/consumer"
  QT_QPA_PLATFORM=offscreen "$pc/consumer-qt" --qt
  for program in orbix2 orbix3; do
    ! ldd "/usr/bin/$program" | grep 'not found' || fail "$program: a library is missing"
  done
  # Only what was installed: the -doc package is made but not installed here.
  mapfile -t installed < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${!deb[@]}" 2>/dev/null |
                           awk '$1 == "ii" { print $2 }')
  apt-get purge -y -q "${installed[@]}" > /dev/null
fi

echo "Package check passed"
