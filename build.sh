#!/usr/bin/env bash
# One entry for every set-up step: installs the Debian packages the build
# needs when they are missing, configures, builds, then runs what is asked.
#
#   ./build.sh example   build the tool and convert the bundled example
#   ./build.sh test      build and run the whole test suite three times:
#                        plain, under ASan and UBSan, and under TSan
#   ./build.sh test PLATFORM
#                        build for a platform of the table below and run
#                        its unit and end-to-end tests (one ctest run)
#   ./build.sh build [PLATFORM]
#                        build the program only (build/ruleshift, or the
#                        platform's into its build folder)
#   ./build.sh bench     build and run the benchmark comparison (bench/)
#   ./build.sh fuzz [S]  build the libFuzzer targets and run each for S
#                        seconds (default 60)
#   ./build.sh release [PLATFORM]
#                        what every platform (or the one named) releases,
#                        reproducibly, into dist/ with SHA256SUMS
#   ./build.sh package   the stamped Debian package (dist/ruleshift_*.deb),
#                        checked with lintian
#   ./build.sh npm       the npm packages (dist/npm/*.tgz) from stamped builds
#                        of every platform, listed in SHA256SUMS
#   ./build.sh test-npm  the npm packages' tests, which ./build.sh test
#                        wasi-wasm32 holds
#   ./build.sh bench-web the web page's size and speed targets in headless
#                        Chromium (bench/web.mjs)
#   ./build.sh bench-npm the npm package's speed targets, from the project
#                        its test installed (bench/npm.mjs)
#   ./build.sh platforms the table of platforms
#   ./build.sh help      this list
#
# Each platform's short name also works as the commands it always had:
# ./build.sh arm64 (build), test-arm64, release-arm64; the same for armhf,
# s390x, ppc64el, riscv64, windows and web; release-linux for x86-64;
# ./build.sh web builds the page and its zip.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(g++ cmake ninja-build libprotobuf-dev protobuf-compiler zlib1g-dev libgtest-dev libbenchmark-dev python3 unicode-data)

# --- The platforms ------------------------------------------------------------
# One row each, in the order a release builds them ("-" for none):
#   NAME       as the version line names it
#   SHORT      the name of its old commands (./build.sh arm64, test-arm64)
#   FOLDER     its build folders, build-FOLDER (tests) and build-release-FOLDER;
#              none for the machine's own (build, build-release)
#   TOOLCHAIN  its CMake toolchain file in cmake/ (compiler and emulator)
#   DEPS       how its libraries are had: debian (the machine's packages),
#              multiarch:ARCH (Debian's for ARCH beside them), prefix:LIB,...
#              (made by tools/cross-deps.sh)
#   TESTS      a function that readies the machine for its tests
#   RELEASES   tar (the Linux archive), deb, zip (the Windows zip), web (the
#              page's zip), npm (its npm package); what each holds is said
#              once, in cmake/packaging.cmake
#   PACKAGES   what its build needs beyond the machine's own build, and, marked
#              test:, what only its tests need
declare -A SHORT FOLDER TOOLCHAIN DEPS BEFORE_TESTS RELEASES ROW_PACKAGES
PLATFORMS=()
row() {
  PLATFORMS+=("$1")
  SHORT[$1]=$2 FOLDER[$1]=${3#-} TOOLCHAIN[$1]=${4#-} DEPS[$1]=$5 BEFORE_TESTS[$1]=$6 RELEASES[$1]=$7
  ROW_PACKAGES[$1]=${8:-}
}
q=qemu-user-static
wasm="clang-19 lld-19 llvm-19 wasi-libc libc++-19-dev-wasm32 libc++abi-19-dev-wasm32 libclang-rt-19-dev-wasm32 binaryen zip"
#   NAME          SHORT   FOLDER  TOOLCHAIN                    DEPS                              TESTS         RELEASES       PACKAGES
row linux-amd64   linux   -       -                            debian                            -             "tar deb npm"
row linux-arm64   arm64   arm64   aarch64-linux-gnu.cmake      multiarch:arm64                   -             "tar deb npm" "g++-aarch64-linux-gnu $q"
row linux-armhf   armhf   armhf   arm-linux-gnueabihf.cmake    multiarch:armhf                   -             "tar deb npm" "g++-arm-linux-gnueabihf $q"
row linux-s390x   s390x   s390x   s390x-linux-gnu.cmake        prefix:protobuf,gtest,zlib1g-dev:s390x -        "tar deb npm" "g++-s390x-linux-gnu $q"
row linux-ppc64el ppc64el ppc64el powerpc64le-linux-gnu.cmake  multiarch:ppc64el                 -             "tar deb npm" "g++-powerpc64le-linux-gnu $q"
row linux-riscv64 riscv64 riscv64 riscv64-linux-gnu.cmake      prefix:protobuf,gtest,zlib        -             "tar deb npm" "g++-riscv64-linux-gnu $q"
row windows-amd64 windows windows mingw-w64-x86_64.cmake       prefix:protobuf,gtest             -             "zip npm"     "g++-mingw-w64-x86-64-posix libz-mingw-w64-dev test:wine test:wine64 test:tmux"
row wasi-wasm32   web     wasm    wasm32-wasi.cmake            prefix:protobuf,gtest             need_browsers "web npm"     "$wasm"

# --- Set-up -----------------------------------------------------------------

as_root() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }

install_missing() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if ((${#missing[@]})); then
    # Without root, or a sudo that can work here, nothing can be installed:
    # say so before anything is built.
    if [[ $(id -u) -ne 0 ]] && ! { command -v sudo >/dev/null && { [[ -t 0 ]] || sudo -n true 2>/dev/null; }; }; then
      echo "build.sh: these Debian packages are missing, and installing them needs root; as root, run:" >&2
      echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
      exit 1
    fi
    echo "installing: ${missing[*]}" >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# Lets apt see Debian's packages for architecture ARCH.
add_architecture() {
  if ! dpkg --print-foreign-architectures | grep -qx "$1"; then
    echo "adding the $1 architecture to dpkg" >&2
    as_root dpkg --add-architecture "$1"
    as_root apt-get update -qq
  fi
}

# Installs what platform NAME's build needs (and, with FOR_TESTS set, what
# its tests need: the row's packages marked test:), and sets `platform_args`
# to the CMake arguments that build for it, in its build folder (its release
# folder with RELEASE_KIND=release).
setup_platform() {
  local name=$1 deps=${DEPS[$1]} arch prefix libraries library packages=() package
  platform_args=()
  for package in ${ROW_PACKAGES[$name]}; do
    if [[ $package != test:* ]]; then packages+=("$package"); elif [[ -n ${FOR_TESTS:-} ]]; then packages+=("${package#test:}"); fi
  done
  install_missing "${PACKAGES[@]}" "${packages[@]}"
  # The page is made with node and npm, and its editor from npm's packages,
  # which are had first: without them, nothing is built.
  if [[ " ${RELEASES[$name]} " == *" web "* ]]; then
    need_node
    tools/web-folder.sh --editor "$(build_dir "$name" "${RELEASE_KIND:-}")"
  fi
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

# Platform NAME's build folder: build-FOLDER, or build-release-FOLDER.
build_dir() { echo "build${2:+-$2}${FOLDER[$1]:+-${FOLDER[$1]}}"; }

# RULESHIFT_WERROR=ON (as CI sets it) makes every warning an error.
configure_and_build() {
  cmake -S . -B "$1" -G Ninja -DRULESHIFT_WERROR="${RULESHIFT_WERROR:-OFF}" "${@:2}" >/dev/null
  cmake --build "$1" ${TARGETS:+--target $TARGETS}
}

# Runs the tests of build folder DIR (more ctest arguments may follow), then
# names each test that was skipped, with its reason, and each that failed
# before it passed (see EMULATOR_RETRY). A failed run ends the command,
# after the verdict.
builds=0 tests=0 failed=0
run_tests() {
  local status=0 summary
  mkdir -p "$1/Testing"
  ctest --test-dir "$1" --output-on-failure "-j$(nproc)" "${@:2}" | tee "$1/Testing/ctest.out" || status=$?
  awk -f tools/test-report.awk "$1/Testing/Temporary/LastTest.log"
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1/Testing/ctest.out" | tail -1)
  read -r _ _ _ f _ _ _ _ n <<<"${summary:-0 0 0 0 0 0 0 0 0}"
  builds=$((builds + 1)) tests=$((tests + n)) failed=$((failed + f))
  ((status == 0)) || { verdict && exit 1; }
}

# The verdict of the runs of run_tests: its line, and the command's status.
verdict() {
  echo "$builds build$( ((builds == 1)) || echo s), $tests tests: $((tests - failed)) passed, $failed failed"
  ((failed == 0)) || exit 1
}

# The tests of a program under an emulator (wine, qemu, node) get a second
# run when they fail: on a busy machine wine now and then starts no program
# at all. run_tests names each test that needed it.
EMULATOR_RETRY=(--repeat until-pass:2)
# What CI leaves out where a run is slow (under ThreadSanitizer, and
# through the npm packages' commands): the big documents (named PREFIX and
# theirs), which the plain runs of the same program and module convert.
ci_skips() { [[ -z ${CI:-} ]] || skips=(-E "^${1-}Huge[.]DocumentsThatFitInMemoryConvert\$"); }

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
# tests of its half on the build machine: one ctest run of its build folder.
test_platform() {
  local name=$1 skips=()
  [[ $name != "$(host_platform)" ]] || { test_host && return; }
  [[ ${BEFORE_TESTS[$name]} == - ]] || "${BEFORE_TESTS[$name]}"
  FOR_TESTS=1 build_platform "$name" -DRULESHIFT_TESTS=ON
  ci_skips "npm-[a-z]+[.]"
  run_tests "$(build_dir "$name")" "${EMULATOR_RETRY[@]}" "${skips[@]}" "${@:2}"
  verdict
}

# The README's test command: every test of the machine's own build, three
# times.
test_host() {
  install_missing "${PACKAGES[@]}" groff-base man-db python3-jsonschema zsh fish gpg
  configure_and_build build -DRULESHIFT_TESTS=ON
  run_tests build
  configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DRULESHIFT_SANITIZE=ON
  ASAN_OPTIONS=detect_leaks=1 run_tests build-sanitize
  # The threads under ThreadSanitizer, where the nine big documents take
  # seven minutes.
  configure_and_build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRULESHIFT_SANITIZE=thread
  local skips=()
  ci_skips
  run_tests build-tsan "${skips[@]}"
  verdict
}

# The platform of this machine's own build.
host_platform() { echo "linux-$(dpkg --print-architecture)"; }

# node and npm, for the WebAssembly build's tests and the page (a node and
# npm from elsewhere, as nodesource's, serve as well).
need_node() {
  command -v node >/dev/null || install_missing nodejs
  command -v npm >/dev/null || install_missing npm
}

# The WebAssembly build's tests: node, and the browsers its page runs in.
need_browsers() { need_node && install_missing chromium firefox-esr; }

# --- Releases ----------------------------------------------------------------

# Release builds are reproducible: the stamps and every time in an archive
# come from the commit (SOURCE_DATE_EPOCH, unless given), build paths are
# mapped away (CMake adds -ffile-prefix-map), archive members are sorted and
# owned by root. The version is the tree's (VERSION), which a vX.Y.Z tag on
# the commit must name too; RULESHIFT_MAINTAINER and RULESHIFT_SOURCE_URL,
# when given, are the maintainer and the source's address every artifact
# names. Artifacts land in dist/ with their SHA256SUMS.
release_setup() {
  local tag
  install_missing "${PACKAGES[@]}" git
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
  export TZ=UTC LC_ALL=C.UTF-8
  version=$(cat VERSION)
  tag=$(git tag --points-at HEAD 'v[0-9]*' | head -1)
  if [[ -n $tag && ${tag#v} != "$version" ]]; then
    echo "build.sh: the commit's tag $tag names version ${tag#v}, but VERSION says $version" >&2
    exit 1
  fi
  [[ -n ${RULESHIFT_SOURCE_URL:-} ]] ||
    echo "build.sh: no RULESHIFT_SOURCE_URL: the release names no address of its source" >&2
  stamps=(-DRULESHIFT_VERSION="$version" -DRULESHIFT_COMMIT="$(git rev-parse --short=7 HEAD)"
    -DRULESHIFT_DATE="$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%dT%H:%M:%SZ)" -DRULESHIFT_TESTS=OFF
    -DRULESHIFT_SOURCE_URL="${RULESHIFT_SOURCE_URL:-}")
  [[ -z ${RULESHIFT_MAINTAINER:-} ]] || stamps+=(-DRULESHIFT_MAINTAINER="$RULESHIFT_MAINTAINER")
  mkdir -p dist
}

# Installs component COMPONENT of build folder DIR (cmake/packaging.cmake)
# into FOLDER, emptied first; every file is readable by all and writable
# by its owner only, whatever the umask of the clone.
stage() {
  rm -rf "$3"
  cmake --install "$1" --component "$2" --prefix "$3" >/dev/null
  chmod -R u=rwX,go=rX "$3"
}

# The stamped build of platform NAME in build-release-FOLDER, and its
# version line through the build's launcher.
release_build() {
  local name=$1 dir
  dir=$(build_dir "$name" release)
  RELEASE_KIND=release setup_platform "$name"
  configure_and_build "$dir" "${stamps[@]}" "${platform_args[@]}"
  # The Linux programs say what they are, through qemu where they must.
  [[ " ${RELEASES[$name]} " != *" tar "* ]] || "$dir/launch" --version
}

# The archive of platform NAME: its build's component archive, in one
# folder named after the platform (or after SUFFIX), packed by PACKER
# (tar or zip) reproducibly.
release_archive() {
  local dir top file
  dir=$(build_dir "$1" release)
  top=ruleshift-$version-${2:-$(cat "$dir/platform")}
  file=dist/$top.$([[ $3 == tar ]] && echo tar.gz || echo zip)
  stage "$dir" archive "$dir/stage/$top"
  find "$dir/stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  rm -f "$file"
  if [[ $3 == tar ]]; then
    tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
      -C "$dir/stage" -cf - "$top" | gzip -9n >"$file"
  else
    install_missing zip
    (cd "$dir/stage" && find "$top" | sort | zip -q -X -D "$OLDPWD/$file" -@)
  fi
  sbom "$file" "$dir"
}
# ARTIFACT, and its SBOM from the facts of build folder DIR's notices.
sbom() {
  tools/sbom.sh "$1" "$2" "$version" >"$1.spdx.json"
  printf '%s\n' "$1" "$1.spdx.json"
}
release_tar() { release_archive "$1" "" tar; }
release_zip() { release_archive "$1" "" zip; }
# The page's zip, and beside it the generic WASI command module, for
# wasmtime, wasmer and node:wasi, with its notices.
release_web() {
  local dir
  dir=$(build_dir "$1" release)
  cmake --build "$dir" --target web >/dev/null
  release_archive "$1" web zip
  stage "$dir" module "$dir/module"
  cp "$dir/module/ruleshift-command.wasm" "dist/ruleshift-$version.wasm"
  cp "$dir/module/THIRD-PARTY-NOTICES.txt" "dist/ruleshift-$version.wasm-THIRD-PARTY-NOTICES.txt"
  ls "dist/ruleshift-$version.wasm"{,-THIRD-PARTY-NOTICES.txt}
}

# --- npm --------------------------------------------------------------------

# The npm packages of the stamped builds (tools/npm-pack.sh): one per native
# platform holding its program, and `ruleshift` with the command, the
# module and its loader, which lists the others as optional dependencies.
npm_packages() {
  local name dirs=()
  need_node
  for name in "${PLATFORMS[@]}"; do
    [[ " ${RELEASES[$name]} " != *" npm "* ]] || dirs+=("$(build_dir "$name" release)")
  done
  tools/npm-pack.sh dist/npm "${dirs[@]}"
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
  sbom "dist/$(basename "$deb")" "$dir"
}

# Everything platform NAME releases.
release_platform() {
  local name=$1 kind
  release_build "$name"
  # The npm packages are packed together, once every platform is built.
  for kind in ${RELEASES[$name]}; do
    [[ $kind == npm ]] || "release_$kind" "$name"
  done
}

# SHA256SUMS of dist/, signed with the gpg key RULESHIFT_GPG_KEY names.
release_checksums() {
  rm -f dist/SHA256SUMS.asc
  (cd dist && find . -maxdepth 2 -type f ! -name SHA256SUMS | sed 's|^\./||' | sort | xargs sha256sum >SHA256SUMS)
  echo "dist/SHA256SUMS"
  if [[ -n ${RULESHIFT_GPG_KEY:-} ]]; then
    install_missing gpg
    tools/sign-checksums.sh dist "$RULESHIFT_GPG_KEY"
  else
    echo "build.sh: no RULESHIFT_GPG_KEY: SHA256SUMS is not signed" >&2
  fi
}

# The platform named $1 (or whose short name it is), or nothing.
platform_named() {
  local name
  for name in "${PLATFORMS[@]}"; do
    [[ ${SHORT[$name]} != "$1" && $name != "$1" ]] || echo "$name"
  done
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
  platform=$(platform_named "$1")
  [[ -n $platform ]] || { echo "build.sh: no platform $1 (./build.sh platforms lists them)" >&2 && exit 2; }
fi

case $command in
  example)
    install_missing "${PACKAGES[@]}"
    TARGETS=ruleshift configure_and_build build
    ./build/ruleshift --input examples/assertions.json
    echo
    echo "converted examples/assertions.json with build/ruleshift" >&2
    ;;
  test) test_platform "${platform:-$(host_platform)}" ;;
  build)
    # A cross build's tests stay off; the machine's own build keeps its choice.
    platform=${platform:-$(host_platform)} args=()
    [[ $platform == "$(host_platform)" ]] || args=(-DRULESHIFT_TESTS=OFF)
    TARGETS=ruleshift build_platform "$platform" "${args[@]}"
    ls "$(build_dir "$platform")"/ruleshift{,.exe,.wasm} 2>/dev/null || true
    ;;
  npm)
    release_setup
    for name in "${PLATFORMS[@]}"; do
      [[ " ${RELEASES[$name]} " != *" npm "* ]] || release_build "$name"
    done
    npm_packages
    release_checksums
    ;;
  # The npm packages' tests, which the WebAssembly build's tests hold.
  test-npm) test_platform wasi-wasm32 -R '^(Npm[.]|npm-)' ;;
  bench)
    install_missing "${PACKAGES[@]}" jq time
    configure_and_build build -DRULESHIFT_BENCH=ON
    bench/compare.sh build
    ;;
  fuzz)
    install_missing "${PACKAGES[@]}" libclang-rt-14-dev binutils
    TARGETS="fuzz_decode fuzz_cli fuzz_writer fuzz_split" configure_and_build build-fuzz -DRULESHIFT_FUZZ=ON \
      -DRULESHIFT_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fuzz/run.sh build-fuzz "${1:-60}"
    ;;
  release)
    release_setup
    if [[ -n $platform ]]; then
      release_platform "$platform"
    else
      for name in "${PLATFORMS[@]}"; do
        release_platform "$name"
      done
      npm_packages
    fi
    release_checksums
    ;;
  package)
    release_setup
    release_build "$(host_platform)"
    release_deb "$(host_platform)"
    release_checksums
    ;;
  bench-web)
    TARGETS=ruleshift build_platform wasi-wasm32
    need_browsers
    cmake --build build-wasm --target web
    tests/web/browser-scripts.sh build-wasm/browser
    node build-wasm/browser/web.mjs build-wasm/web build-wasm/native/ruleshift
    ;;
  bench-npm)
    test_platform wasi-wasm32 -R '^Npm[.]PackagesInstallOffline$'
    node bench/npm.mjs build-wasm/npm-test/project build-wasm/native/ruleshift examples/assertions.json
    ;;
  readme)
    # The users' README.txt of a platform's archive: readme PLATFORM VERSION.
    version=${2:?usage: $0 readme PLATFORM VERSION}
    tools/user-readme.sh "$platform" "$version"
    ;;
  platforms)
    printf '%-14s %-8s %-28s %-39s %s\n' platform short toolchain dependencies releases
    for name in "${PLATFORMS[@]}"; do
      printf '%-14s %-8s %-28s %-39s %s\n' "$name" "${SHORT[$name]}" "${TOOLCHAIN[$name]:--}" "${DEPS[$name]}" \
        "${RELEASES[$name]}"
    done
    ;;
  help | -h | --help)
    # The commands, as the comment at the top of this file lists them.
    sed -n '/^#   \.\/build\.sh/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,3\}//'
    ;;
  *)
    echo "usage: $0 [example|test|build|bench|fuzz|release|package|npm|test-npm|bench-web|bench-npm|platforms|help] [PLATFORM]" >&2
    echo "       $0 SHORT|test-SHORT|release-SHORT (SHORT: $(for n in "${PLATFORMS[@]}"; do printf '%s ' "${SHORT[$n]}"; done | sed 's/ $//'))" >&2
    exit 2
    ;;
esac
