#!/usr/bin/env bash
# One entry for every set-up step: installs the Debian packages the build
# needs when they are missing, configures, builds, then runs what is asked.
#
#   ./build.sh example   build the tool and convert the bundled example
#   ./build.sh test      build and run the whole test suite (also under
#                        AddressSanitizer and UndefinedBehaviorSanitizer,
#                        and under ThreadSanitizer)
#   ./build.sh build     build the tool only (build/ruleshift), no tests
#   ./build.sh bench     build and run the benchmark comparison (bench/)
#   ./build.sh fuzz [S]  build the libFuzzer targets and run each for S
#                        seconds (default 60)
#   ./build.sh build PLATFORM
#                        build the program for one platform of the table
#                        below into its build folder
#   ./build.sh test PLATFORM
#                        build for that platform and run the unit tests and
#                        the end-to-end tests against its program (through
#                        the launcher its build writes)
#   ./build.sh release [PLATFORM]
#                        reproducible stamped builds from the commit: what
#                        every platform (or the one named) releases, into
#                        dist/ with SHA256SUMS
#   ./build.sh package   the stamped Debian package (dist/ruleshift_*.deb),
#                        checked with lintian
#   ./build.sh npm       the npm packages (dist/npm/*.tgz) from stamped builds
#                        of every platform, listed in SHA256SUMS
#   ./build.sh test-npm  the packages of the test builds installed offline,
#                        and the end-to-end tests through their command:
#                        native, node in front of the native program (no
#                        install step), and WebAssembly (after every
#                        platform's tests)
#   ./build.sh bench-web the web page's size and speed targets in headless
#                        Chromium (bench/web.mjs)
#   ./build.sh platforms the table of platforms
#   ./build.sh help      this list
#
# Each platform's short name also works as the commands it always had:
# ./build.sh arm64 (build), test-arm64, release-arm64; the same for armhf,
# s390x, windows and web; release-linux for x86-64; ./build.sh web builds
# the page and its zip.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(g++ cmake ninja-build libprotobuf-dev protobuf-compiler zlib1g-dev libgtest-dev libbenchmark-dev python3 unicode-data)

# --- The platforms ------------------------------------------------------------
# One row each, in the order a release builds them:
#   NAME       as the version line names it
#   short      the name of its old commands (arm64: ./build.sh arm64,
#              test-arm64, release-arm64)
#   folder     its build folders: build-FOLDER (tests) and
#              build-release-FOLDER; empty for the machine's own (build,
#              build-release)
#   toolchain  its CMake toolchain file in cmake/, which names the compiler
#              and the emulator that starts its programs here; empty for the
#              machine's own
#   deps       how its libraries are had: debian (the machine's packages),
#              multiarch:ARCH (Debian's packages for ARCH beside them), or
#              prefix:LIBRARY,... (cross-built from Debian's sources, or a
#              Debian package of another architecture unpacked, by
#              tools/cross-deps.sh)
#   packages   what its build and tests need beyond the machine's own build
#   tests      a function that readies the emulator before the tests, and
#              one that tests more after them (either may be -)
#   releases   what it releases: tar (the Linux archive), deb, zip (the
#              Windows zip), web (the page's zip)
#   readme     the README sections its archive's README.txt carries
declare -A SHORT FOLDER TOOLCHAIN DEPS ROW_PACKAGES BEFORE_TESTS AFTER_TESTS RELEASES README_SECTIONS NPM
PLATFORMS=()
row() {
  local name=$1 field
  shift
  PLATFORMS+=("$name")
  for field in "$@"; do
    case ${field%%=*} in
      short) SHORT[$name]=${field#*=} ;;
      folder) FOLDER[$name]=${field#*=} ;;
      toolchain) TOOLCHAIN[$name]=${field#*=} ;;
      deps) DEPS[$name]=${field#*=} ;;
      packages) ROW_PACKAGES[$name]=${field#*=} ;;
      tests) read -r BEFORE_TESTS[$name] AFTER_TESTS[$name] <<<"${field#*=}" ;;
      releases) RELEASES[$name]=${field#*=} ;;
      readme) README_SECTIONS[$name]=${field#*=} ;;
      npm) NPM[$name]=${field#*=} ;;
      *) echo "build.sh: row $name: unknown field $field" >&2 && exit 2 ;;
    esac
  done
}
LINUX_README="Use|The documents|Catching misspelled keys|Exit status and files|The Linux archive|Licence"
row linux-amd64 short=linux folder= toolchain= deps=debian packages= tests="- -" releases="tar deb" \
  readme="$LINUX_README" npm="linux x64"
row linux-arm64 short=arm64 folder=arm64 toolchain=aarch64-linux-gnu.cmake deps=multiarch:arm64 \
  packages="g++-aarch64-linux-gnu qemu-user-static" tests="- -" releases="tar deb" readme="$LINUX_README" \
  npm="linux arm64"
row linux-armhf short=armhf folder=armhf toolchain=arm-linux-gnueabihf.cmake deps=multiarch:armhf \
  packages="g++-arm-linux-gnueabihf qemu-user-static" tests="- -" releases="tar deb" readme="$LINUX_README" \
  npm="linux arm"
row linux-s390x short=s390x folder=s390x toolchain=s390x-linux-gnu.cmake deps=prefix:protobuf,gtest,zlib1g-dev:s390x \
  packages="g++-s390x-linux-gnu qemu-user-static" tests="- -" releases="tar deb" readme="$LINUX_README" \
  npm="linux s390x"
row linux-ppc64el short=ppc64el folder=ppc64el toolchain=powerpc64le-linux-gnu.cmake deps=multiarch:ppc64el \
  packages="g++-powerpc64le-linux-gnu qemu-user-static" tests="- -" releases="tar deb" readme="$LINUX_README" \
  npm="linux ppc64"
row linux-riscv64 short=riscv64 folder=riscv64 toolchain=riscv64-linux-gnu.cmake deps=prefix:protobuf,gtest,zlib \
  packages="g++-riscv64-linux-gnu qemu-user-static" tests="- -" releases="tar deb" readme="$LINUX_README" \
  npm="linux riscv64"
row windows-amd64 short=windows folder=windows toolchain=mingw-w64-x86_64.cmake deps=prefix:protobuf,gtest \
  packages="g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 tmux" tests="start_wine -" releases=zip \
  readme="Windows|Use|The documents|Catching misspelled keys|Exit status and files|Licence" npm="win32 x64"
row wasi-wasm32 short=web folder=wasm toolchain=wasm32-wasi.cmake deps=prefix:protobuf,gtest \
  packages="clang-19 lld-19 llvm-19 wasi-libc libc++-19-dev-wasm32 libc++abi-19-dev-wasm32 libclang-rt-19-dev-wasm32 binaryen zip" \
  tests="need_browsers -" releases=web readme="In the browser|The documents|Licence"

# --- Set-up -----------------------------------------------------------------

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}" >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# Installs Debian's PACKAGE when COMMAND is missing (a node and npm from
# elsewhere, as nodesource's, serve as well).
install_command() {
  command -v "$1" >/dev/null || install_missing "$2"
}

# Lets apt see Debian's packages for architecture ARCH.
add_architecture() {
  if ! dpkg --print-foreign-architectures | grep -qx "$1"; then
    echo "adding the $1 architecture to dpkg" >&2
    as_root dpkg --add-architecture "$1"
    as_root apt-get update -qq
  fi
}

# Installs what platform NAME's build needs, and sets `platform_args` to the
# CMake arguments that build for it.
setup_platform() {
  local name=$1 deps=${DEPS[$1]} arch prefix libraries library
  platform_args=()
  # shellcheck disable=SC2086 # a list of package names
  install_missing "${PACKAGES[@]}" ${ROW_PACKAGES[$name]}
  [[ -z ${TOOLCHAIN[$name]} ]] || platform_args+=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/${TOOLCHAIN[$name]}")
  case $deps in
    debian) ;;
    multiarch:*)
      arch=${deps#multiarch:}
      add_architecture "$arch"
      install_missing "libprotobuf-dev:$arch" "zlib1g-dev:$arch" "libgtest-dev:$arch"
      ;;
    prefix:*)
      install_missing dpkg-dev patch
      IFS=, read -r -a libraries <<<"${deps#prefix:}"
      for library in "${libraries[@]}"; do
        [[ $library != *:* ]] || add_architecture "${library#*:}"
      done
      prefix=$(tools/cross-deps.sh "cmake/${TOOLCHAIN[$name]}" "${libraries[@]}")
      platform_args+=(-DRULESHIFT_DEPS_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix")
      ;;
  esac
}

# build-FOLDER, or build-release-FOLDER with "release": platform NAME's
# build folders.
build_dir() {
  local kind=build
  [[ ${2:-} != release ]] || kind=build-release
  echo "$kind${FOLDER[$1]:+-${FOLDER[$1]}}"
}

# RULESHIFT_WERROR=ON (as CI sets it) turns every compiler warning into an
# error.
configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DRULESHIFT_WERROR="${RULESHIFT_WERROR:-OFF}" "$@" >/dev/null
  cmake --build "$dir" ${TARGETS:+--target $TARGETS}
}

jobs_flag() { echo "-j$(nproc)"; }

# Runs the tests of build folder DIR (more ctest arguments may follow), then
# names each test that was skipped, with its reason, and each that failed
# before it passed (see EMULATOR_RETRY).
run_tests() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure "$(jobs_flag)" "$@"
  awk '/^\[ RUN      \] / { name = $4 }
       skipped { print "skipped " name ": " $0; skipped = 0 }
       / Skipped$/ { skipped = 1 }
       /^[0-9]+\/[0-9]+ Test: / { test = $0; sub(/^[^:]*: /, "", test) }
       /^Test Failed[.]$/ { failed[test] = 1 }
       /^Test Passed[.]$/ && failed[test] { print "passed on its second run: " test; delete failed[test] }' \
    "$dir/Testing/Temporary/LastTest.log"
}

# The tests of a program that runs under an emulator (wine, qemu, node) get
# a second run when they fail: now and then, on a busy machine, wine starts
# no program at all (an empty output within 40 ms, where a start takes 100),
# which says nothing of ours. The failed run's output is printed all the
# same, and run_tests names each test that passed only the second time.
EMULATOR_RETRY=(--repeat until-pass:2)

# --- Building and testing a platform --------------------------------------------

# Builds platform NAME (the program only, unless TARGETS says otherwise) into
# its build folder; more CMake arguments may follow. A cross build makes its
# half on the build machine itself (cmake/native.cmake).
build_platform() {
  local name=$1
  shift
  setup_platform "$name"
  configure_and_build "$(build_dir "$name")" "${platform_args[@]}" "$@"
}

# The unit tests of platform NAME under its emulator and the end-to-end
# tests, which its build's half on the build machine built to start the
# program through the launcher: one ctest run of its build folder.
test_platform() {
  local name=$1 dir
  dir=$(build_dir "$name")
  if [[ $name == "$(host_platform)" ]]; then
    test_host
    return
  fi
  build_platform "$name" -DRULESHIFT_TESTS=ON
  [[ ${BEFORE_TESTS[$name]} == - ]] || "${BEFORE_TESTS[$name]}" "$dir"
  run_tests "$dir" "${EMULATOR_RETRY[@]}"
  [[ ${AFTER_TESTS[$name]} == - ]] || "${AFTER_TESTS[$name]}" "$dir"
}

# The README's test command: every test of the machine's own build, plain
# and sanitized.
test_host() {
  install_missing "${PACKAGES[@]}" groff-base man-db python3-jsonschema zsh fish
  configure_and_build build -DRULESHIFT_TESTS=ON
  run_tests build
  configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DRULESHIFT_SANITIZE=ON
  ASAN_OPTIONS=detect_leaks=1 run_tests build-sanitize
  # The threads under ThreadSanitizer; the nine big documents, each read and
  # written on both cores, take it seven minutes, so CI leaves them out.
  configure_and_build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRULESHIFT_SANITIZE=thread
  if [[ -n ${CI:-} ]]; then
    run_tests build-tsan -E '^Huge[.]DocumentsThatFitInMemoryConvert$'
  else
    run_tests build-tsan
  fi
}

# The platform of this machine's own build.
host_platform() {
  echo "linux-$(dpkg --print-architecture)"
}

# wine for the tests: its own prefix in the build tree, a server that stays
# up for the whole run, no debug chatter, UTF-8, and no TZ (its C runtime
# misreads IANA zone names).
start_wine() {
  export WINEPREFIX=$PWD/$1/wineprefix WINEDEBUG=-all LANG=C.UTF-8
  unset TZ
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wine wineboot --init >/dev/null 2>&1
  trap 'wineserver -k || true' EXIT
}

# node and npm, for the WebAssembly build's tests and the page (a node and
# npm from elsewhere, as nodesource's, serve as well).
need_node() {
  install_command node nodejs
  install_command npm npm
}

# The WebAssembly build's tests: node, and the browsers its page runs in.
need_browsers() {
  need_node
  install_missing chromium firefox-esr
}

# --- Releases ----------------------------------------------------------------

# Release builds are reproducible: the stamps and every time in an archive
# come from the commit (SOURCE_DATE_EPOCH, unless given), build paths are
# mapped away (CMake adds -ffile-prefix-map), archive members are sorted and
# owned by root. Artifacts land in dist/ with their SHA256SUMS.
release_setup() {
  install_missing "${PACKAGES[@]}" git
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
  export TZ=UTC LC_ALL=C.UTF-8
  version=$(git describe --tags --abbrev=0 2>/dev/null | sed 's/^v//' || true)
  version=${version:-0.0.0}
  stamps=(-DRULESHIFT_VERSION="$version" -DRULESHIFT_COMMIT="$(git rev-parse --short=7 HEAD)"
    -DRULESHIFT_DATE="$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%dT%H:%M:%SZ)" -DRULESHIFT_TESTS=OFF)
  mkdir -p dist
}

# A stage for the archive of platform NAME: sets `stage` (emptied) and `top`,
# the one folder the archive holds, named after the platform (or after
# SUFFIX).
new_stage() {
  local dir
  dir=$(build_dir "$1" release)
  stage=$dir/stage
  top=ruleshift-$version-${2:-$(cat "$dir/platform")}
  rm -rf "$stage" && mkdir -p "$stage/$top"
}

# A tar.gz of the stage's folder, reproducibly.
pack_tar() {
  tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --mode=go-w \
    -C "$stage" -cf - "$top" | gzip -9n >"dist/$top.tar.gz"
  echo "dist/$top.tar.gz"
}

# A zip of the stage's folder, reproducibly.
pack_zip() {
  install_missing zip
  find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  rm -f "dist/$top.zip"
  (cd "$stage" && find "$top" | sort | zip -q -X -D "$OLDPWD/dist/$top.zip" -@)
  echo "dist/$top.zip"
}

# The machine's own release build: the manual page, completions and schemas
# every archive carries come from it (the texts do not depend on the
# platform).
host_release_build() {
  [[ -n ${host_release_built:-} ]] && return
  configure_and_build build-release "${stamps[@]}"
  host_release_built=1
}

# The stamped build of platform NAME in build-release-FOLDER, and its
# version line through the build's launcher.
release_build() {
  local name=$1 dir
  dir=$(build_dir "$name" release)
  host_release_build
  if [[ $name != "$(host_platform)" ]]; then
    setup_platform "$name"
    configure_and_build "$dir" "${stamps[@]}" "${platform_args[@]}"
  fi
  # The Linux programs say what they are, through qemu where they must.
  [[ " ${RELEASES[$name]} " != *" tar "* ]] || "$dir/launch" --version
}

# The users' README of platform NAME, as text for its archive.
user_readme() {
  local sections
  IFS='|' read -r -a sections <<<"${README_SECTIONS[$1]}"
  tools/user-readme.sh "$1" "$version" "${sections[@]}"
}

# The Linux archive: the program, its notices, and the manual page,
# completions and schemas of the machine's own build (what `cmake --install`
# installs), with the users' README and an install script.
release_tar() {
  local name=$1 dir
  dir=$(build_dir "$name" release)
  new_stage "$name"
  mkdir -p "$stage/$top/completions" "$stage/$top/schemas"
  cp "$dir/ruleshift" build-release/ruleshift.1 LICENSE "$dir/THIRD-PARTY-NOTICES.txt" \
    packaging/install.sh "$dir/platform" "$stage/$top/"
  cp -r "$dir/licenses" "$stage/$top/"
  user_readme "$name" >"$stage/$top/README.txt"
  cp build-release/completions/{ruleshift.bash,_ruleshift,ruleshift.fish} "$stage/$top/completions/"
  cp build-release/jsonschema/*.json "$stage/$top/schemas/"
  pack_tar
}

# The Windows zip: one folder with the exe, the users' README and the
# licence as text files a double-click opens, the notices and the JSON
# Schemas.
release_zip() {
  local name=$1 dir
  dir=$(build_dir "$name" release)
  new_stage "$name"
  mkdir -p "$stage/$top/schemas"
  cp "$dir/ruleshift.exe" "$dir/THIRD-PARTY-NOTICES.txt" "$stage/$top/"
  cp -r "$dir/licenses" "$stage/$top/"
  sed 's/$/\r/' LICENSE >"$stage/$top/LICENSE.txt"
  user_readme "$name" >"$stage/$top/README.txt"
  cp build-release/jsonschema/*.json "$stage/$top/schemas/"
  pack_zip
}

# The web page's zip: the page, its loader and the module, with the users'
# README, the licence and the module's third-party notices.
release_web() {
  local name=$1 dir
  dir=$(build_dir "$name" release)
  need_node
  tools/web-folder.sh "$dir" >/dev/null
  new_stage "$name" web
  cp -r "$dir/web/." "$stage/$top/"
  cp LICENSE "$dir/THIRD-PARTY-NOTICES.txt" "$stage/$top/"
  [[ -z $(ls -A "$dir/licenses" 2>/dev/null) ]] || cp -r "$dir/licenses" "$stage/$top/"
  user_readme "$name" >"$stage/$top/README.txt"
  pack_zip
  # The generic WASI command module, for wasmtime, wasmer and node:wasi.
  cp "$dir/ruleshift-command.wasm" "dist/ruleshift-$version.wasm"
  echo "dist/ruleshift-$version.wasm"
}

# --- npm --------------------------------------------------------------------

# The npm packages of version VERSION into folder OUT, from the builds of
# KIND ("release" for the stamped ones, "" for the test builds): one package
# per native platform holding its program, and `ruleshift` with the command,
# the WebAssembly module and its loader, listing the others as optional
# dependencies. `npm pack` gives every file one time and mode.
npm_packages() {
  local kind=$1 out=$2 ver=$3 stage name dir os cpu exe pkg
  local optional=()
  need_node
  install_command npm npm
  stage=$(build_dir linux-amd64 "$kind")/npm
  rm -rf "$stage" "$out" && mkdir -p "$stage" "$out"
  for name in "${PLATFORMS[@]}"; do
    [[ -n ${NPM[$name]:-} ]] || continue
    read -r os cpu <<<"${NPM[$name]}"
    dir=$(build_dir "$name" "$kind")
    pkg=$stage/$os-$cpu
    exe=ruleshift
    [[ $os != win32 ]] || exe=ruleshift.exe
    mkdir -p "$pkg/bin"
    cp "$dir/$exe" "$pkg/bin/"
    cp LICENSE "$dir/THIRD-PARTY-NOTICES.txt" "$pkg/"
    cp -r "$dir/licenses" "$pkg/"
    printf '# @ruleshift/%s\n\nThe native ruleshift program for %s on %s, for the `ruleshift` package.\n' \
      "$os-$cpu" "$os" "$cpu" >"$pkg/README.md"
    sed -e "s|@NAME@|@ruleshift/$os-$cpu|" -e "s|@VERSION@|$ver|" -e "s|@OS@|$os|g" -e "s|@CPU@|$cpu|g" \
      packaging/npm/platform.package.json.in >"$pkg/package.json"
    optional+=("@ruleshift/$os-$cpu")
  done
  pkg=$stage/ruleshift
  mkdir -p "$pkg"
  cp -r packaging/npm/ruleshift/. "$pkg/"
  cp web/wasi.js "$pkg/lib/"
  cp "$(build_dir wasi-wasm32 "$kind")"/{ruleshift.wasm,THIRD-PARTY-NOTICES.txt} LICENSE "$pkg/"
  # The package.json files from their templates (packaging/npm): the
  # platform packages are this one's optional dependencies.
  printf '    "%s": "'"$ver"'",\n' "${optional[@]}" | sed '$ s/,$//' >"$stage/optional"
  sed -e "s|@VERSION@|$ver|" -e "/@OPTIONAL@/{r $stage/optional" -e 'd}' packaging/npm/ruleshift/package.json.in \
    >"$pkg/package.json"
  rm "$pkg/package.json.in" "$stage/optional"
  # npm pack fixes the times; the modes are the files' own, whatever the
  # umask of the clone.
  chmod -R u=rwX,go=rX "$stage"
  chmod 755 "$stage"/ruleshift/bin/*.js "$stage"/*/bin/ruleshift "$stage"/*/bin/ruleshift.exe 2>/dev/null || true
  for pkg in "$stage"/*/; do
    (cd "$out" && npm pack "$OLDPWD/$pkg" --silent >/dev/null)
  done
  ls "$out"/*.tgz
}

# The packed packages installed offline into an empty project, then the
# end-to-end suite through its commands: `ruleshift`, which the install
# step made the native program itself; the same command where the install
# step did not run (npm --ignore-scripts, as npm 12, pnpm and bun install),
# which starts node and spawns the native program; and `ruleshift-wasm`,
# the module.
test_npm() {
  local route project
  npm_packages "" build-npm/dist 0.0.0 >/dev/null
  for project in project project-without-scripts; do
    local flags=()
    [[ $project == project ]] || flags=(--ignore-scripts)
    rm -rf "build-npm/$project" && mkdir -p "build-npm/$project"
    (cd "build-npm/$project" && echo '{ "name": "try-ruleshift", "private": true }' >package.json &&
      npm install --offline --no-audit --no-fund --loglevel=error "${flags[@]}" ../dist/ruleshift-0.0.0.tgz \
        ../dist/ruleshift-linux-x64-0.0.0.tgz)
  done
  for route in native node module; do
    local launcher=$PWD/build-npm/$route platform=linux-amd64 command
    case $route in
      module)
        platform=wasi-wasm32
        command=$PWD/build-npm/project/node_modules/.bin/ruleshift-wasm
        ;;
      native)
        command=$PWD/build-npm/project/node_modules/.bin/ruleshift
        # The install step put the program itself in the command's place.
        if ! cmp -s "$(readlink -f "$command")" build/ruleshift; then
          echo "npm: the installed ruleshift command is not the native program" >&2
          return 1
        fi
        ;;
      node)
        command=$PWD/build-npm/project-without-scripts/node_modules/.bin/ruleshift
        if cmp -s "$(readlink -f "$command")" build/ruleshift; then
          echo "npm: without the install step the ruleshift command is the native program" >&2
          return 1
        fi
        ;;
    esac
    printf '#!/bin/sh\nexec %q "$@"\n' "$command" >"$launcher"
    chmod +x "$launcher"
    echo "=== npm: $route ($("$launcher" --version))"
    TARGETS=ruleshift_e2e configure_and_build build-e2e -DRULESHIFT_E2E_PROGRAM="$launcher" \
      -DRULESHIFT_E2E_PLATFORM="$platform" -DRULESHIFT_E2E_THROUGH_NODE=ON
    # CI leaves out the big documents here: the same program and module
    # convert them in their own platforms' tests, and through node they add
    # ten minutes.
    if [[ -n ${CI:-} ]]; then
      run_tests build-e2e -E '^Huge[.]DocumentsThatFitInMemoryConvert$'
    else
      run_tests build-e2e
    fi
  done
}

# The Debian package of what `cmake --install` installs from the platform's
# release build, checked by lintian.
release_deb() {
  local dir deb
  dir=$(build_dir "$1" release)
  install_missing lintian
  (cd "$dir" && rm -f ruleshift_*.deb && cpack -G DEB >/dev/null)
  deb=$(ls "$dir"/ruleshift_*.deb)
  # As root (CI and the README's machine), lintian would warn about it.
  lintian --allow-root --fail-on error "$deb"
  cp "$deb" dist/
  echo "dist/$(basename "$deb")"
}

# Everything platform NAME releases.
release_platform() {
  local name=$1 kind
  release_build "$name"
  for kind in ${RELEASES[$name]}; do
    "release_$kind" "$name"
  done
}

release_checksums() {
  (cd dist && find . -maxdepth 2 -type f ! -name SHA256SUMS | sed 's|^\./||' | sort | xargs sha256sum >SHA256SUMS)
  echo "dist/SHA256SUMS"
}

# The platform named $1 (or whose short name it is), or nothing.
platform_named() {
  local name
  for name in "${PLATFORMS[@]}"; do
    if [[ ${SHORT[$name]} == "$1" || $name == "$1" ]]; then
      echo "$name"
      return
    fi
  done
}

platform_or_fail() {
  local name
  name=$(platform_named "$1")
  if [[ -z $name ]]; then
    echo "build.sh: no platform $1 (./build.sh platforms lists them)" >&2
    exit 2
  fi
  echo "$name"
}

# --- Commands ---------------------------------------------------------------

command=${1:-build}
shift || true
# The old names: SHORT, test-SHORT and release-SHORT for a row's build, tests
# and release; web builds the page's release.
if [[ $command == web ]]; then
  set -- wasi-wasm32
  command=release
elif [[ $command =~ ^(test|release)-(.*)$ ]] && [[ -n $(platform_named "${BASH_REMATCH[2]}") ]]; then
  set -- "$(platform_named "${BASH_REMATCH[2]}")"
  command=${BASH_REMATCH[1]}
elif [[ -n $(platform_named "$command") ]]; then
  set -- "$(platform_named "$command")"
  command=build
fi

# The platform a command names, if any.
platform=
if [[ $command =~ ^(test|build|release|readme)$ ]] && (($#)); then
  platform=$(platform_or_fail "$1")
fi

case $command in
  example)
    install_missing "${PACKAGES[@]}"
    TARGETS=ruleshift configure_and_build build
    ./build/ruleshift --input examples/assertions.json
    echo
    echo "converted examples/assertions.json with build/ruleshift" >&2
    ;;
  test)
    if [[ -n $platform ]]; then
      test_platform "$platform"
    else
      test_host
    fi
    ;;
  build)
    if [[ -n $platform && $platform != "$(host_platform)" ]]; then
      TARGETS=ruleshift build_platform "$platform" -DRULESHIFT_TESTS=OFF
      ls "$(build_dir "$platform")"/ruleshift{,.exe,.wasm} 2>/dev/null || true
    else
      install_missing "${PACKAGES[@]}"
      TARGETS=ruleshift configure_and_build build
      echo build/ruleshift
    fi
    ;;
  npm)
    release_setup
    for name in "${PLATFORMS[@]}"; do
      [[ -z ${NPM[$name]:-} && $name != wasi-wasm32 ]] || release_build "$name"
    done
    npm_packages release dist/npm "$version"
    release_checksums
    ;;
  test-npm)
    test_npm
    ;;
  bench)
    install_missing "${PACKAGES[@]}" jq time
    configure_and_build build -DRULESHIFT_BENCH=ON
    bench/compare.sh build
    ;;
  fuzz)
    install_missing "${PACKAGES[@]}" libclang-rt-14-dev binutils
    TARGETS="fuzz_decode fuzz_cli fuzz_writer fuzz_split" configure_and_build build-fuzz -DRULESHIFT_FUZZ=ON \
      -DRULESHIFT_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    seconds=${1:-60}
    for target in decode cli writer split; do
      seeds=fuzz/seeds/$target
      [[ $target == writer || $target == split ]] && seeds=fuzz/seeds/decode
      mkdir -p "build-fuzz/corpus/$target" "build-fuzz/findings"
      echo "fuzz_$target: ${seconds}s"
      "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix=build-fuzz/findings/ "build-fuzz/corpus/$target" "$seeds" 2>&1 | grep -E "^(Done|stat::number_of_executed_units|==.*ERROR|SUMMARY)"
    done
    ;;
  release)
    release_setup
    if [[ -n $platform ]]; then
      release_platform "$platform"
    else
      for name in "${PLATFORMS[@]}"; do
        release_platform "$name"
      done
      npm_packages release dist/npm "$version"
    fi
    release_checksums
    ;;
  package)
    release_setup
    host_release_build
    release_deb "$(host_platform)"
    release_checksums
    ;;
  bench-web)
    TARGETS=ruleshift build_platform wasi-wasm32
    need_browsers
    tools/web-folder.sh build-wasm
    tests/web/browser-scripts.sh build-wasm/browser
    node build-wasm/browser/web.mjs build-wasm/web build-wasm/native/ruleshift
    ;;
  readme)
    # The users' README.txt of a platform's archive: readme PLATFORM VERSION.
    version=${2:?usage: $0 readme PLATFORM VERSION}
    user_readme "$platform"
    ;;
  platforms)
    printf '%-14s %-8s %-26s %-28s %s\n' platform short toolchain dependencies releases
    for name in "${PLATFORMS[@]}"; do
      printf '%-14s %-8s %-26s %-28s %s\n' "$name" "${SHORT[$name]}" "${TOOLCHAIN[$name]:--}" "${DEPS[$name]}" \
        "${RELEASES[$name]}"
    done
    ;;
  help | -h | --help)
    # The commands, as the comment at the top of this file lists them.
    sed -n '/^#   \.\/build\.sh/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,3\}//'
    ;;
  *)
    echo "usage: $0 [example|test|build|bench|fuzz|release|package|npm|test-npm|bench-web|platforms|help] [PLATFORM]" >&2
    echo "       $0 SHORT|test-SHORT|release-SHORT (SHORT: $(for n in "${PLATFORMS[@]}"; do printf '%s ' "${SHORT[$n]}"; done | sed 's/ $//'))" >&2
    exit 2
    ;;
esac
