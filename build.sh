#!/usr/bin/env bash
# One entry for every set-up step: installs the Debian packages the build
# needs when they are missing, configures, builds, then runs what is asked.
#
#   ./build.sh example   build the tool and convert the bundled example
#   ./build.sh test      build and run the whole test suite (also under
#                        AddressSanitizer and UndefinedBehaviorSanitizer)
#   ./build.sh build     build the tool only (build/ruleshift), no tests
#   ./build.sh bench     build and run the benchmark comparison (bench/)
#   ./build.sh fuzz [S]  build the libFuzzer targets and run each for S
#                        seconds (default 60)
#   ./build.sh release   reproducible stamped builds from the commit, for Linux
#                        (x86-64 and arm64), Windows and the web: dist/ gets
#                        the two Linux archives, the Windows zip, the web
#                        page's zip, the two Debian packages and SHA256SUMS
#   ./build.sh release-linux
#                        only the Linux x86-64 program (build-release/ruleshift,
#                        what cmake --install installs) and its archive
#   ./build.sh release-arm64
#                        only the Linux arm64 program
#                        (build-release-arm64/ruleshift) and its archive
#   ./build.sh release-windows
#                        only the Windows program
#                        (build-release-windows/ruleshift.exe) and its zip
#   ./build.sh package   the stamped Debian package (dist/ruleshift_*.deb),
#                        checked with lintian
#   ./build.sh windows   cross-build build-windows/ruleshift.exe with mingw-w64
#   ./build.sh test-windows
#                        cross-build and run the unit tests and the end-to-end
#                        tests against the exe under wine
#   ./build.sh arm64     cross-build build-arm64/ruleshift for Linux on arm64
#   ./build.sh test-arm64
#                        cross-build and run the unit tests and the end-to-end
#                        tests against the arm64 program under qemu
#   ./build.sh web       build the web page (build-release-wasm/web: the page,
#                        its loader and the WebAssembly module) and its zip in
#                        dist/
#   ./build.sh test-web  build for WebAssembly and run the unit tests and the
#                        end-to-end tests under node, then the page's test in
#                        headless Chromium
#   ./build.sh bench-web the web page's size and speed targets in headless
#                        Chromium (bench/web.mjs)
#   ./build.sh help      this list
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(g++ cmake ninja-build libprotobuf-dev protobuf-compiler zlib1g-dev libgtest-dev libbenchmark-dev python3 unicode-data)

install_missing() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if ((${#missing[@]})); then
    local sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    echo "installing: ${missing[*]}" >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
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
# names each test that was skipped, with its reason.
run_tests() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure "$(jobs_flag)" "$@"
  awk '/^\[ RUN      \] / { name = $4 }
       skipped { print "skipped " name ": " $0; skipped = 0 }
       / Skipped$/ { skipped = 1 }' "$dir/Testing/Temporary/LastTest.log"
}

WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev)

# Cross-builds the Windows program (and, with tests, its unit tests) into
# build-windows; the dependencies come from a cached prefix.
build_windows() {
  local prefix
  prefix=$(tools/windows-deps.sh)
  configure_and_build build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DRULESHIFT_WINDOWS_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR=wine "$@"
}

# Linux on arm64: Debian's cross compiler, and Debian's own arm64 builds of
# the libraries installed beside the machine's (multiarch); the programs run
# under qemu's user-mode emulator.
ARM64_PACKAGES=(g++-aarch64-linux-gnu qemu-user-static libprotobuf-dev:arm64 zlib1g-dev:arm64 libgtest-dev:arm64)

install_arm64() {
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    local sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    echo "adding the arm64 architecture to dpkg" >&2
    "${sudo[@]}" dpkg --add-architecture arm64
  fi
  install_missing "${ARM64_PACKAGES[@]}"
}

build_arm64() {
  configure_and_build build-arm64 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" "$@"
}

# The end-to-end tests against a cross-built program: a build of the
# machine's own in DIR that runs the program through LAUNCHER (a script that
# starts it under an emulator) and expects the texts of the platform the
# program's build names.
test_e2e_through() {
  local dir=$1 program_build=$2 launcher=$3
  shift 3
  TARGETS=ruleshift_e2e configure_and_build "$dir" -DRULESHIFT_E2E_PROGRAM="$launcher" \
    -DRULESHIFT_E2E_PLATFORM="$(cat "$program_build/platform")" "$@"
  run_tests "$dir"
}

# WebAssembly: Debian's clang 19 with wasi-libc and its wasm32 libc++; the
# dependencies come from a cached prefix (tools/wasm-deps.sh); node runs the
# module through the page's own loader.
WEB_PACKAGES=(clang-19 lld-19 llvm-19 wasi-libc libc++-19-dev-wasm32 libc++abi-19-dev-wasm32
  libclang-rt-19-dev-wasm32 binaryen dpkg-dev patch zip)

# Installs Debian's PACKAGE when COMMAND is missing (a node and npm from
# elsewhere, as nodesource's, serve as well).
install_command() {
  command -v "$1" >/dev/null || install_missing "$2"
}

# Builds for WebAssembly into folder DIR (more CMake arguments may follow).
build_wasm() {
  local dir=$1 prefix
  shift
  prefix=$(tools/wasm-deps.sh)
  configure_and_build "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/wasm32-wasi.cmake" \
    -DRULESHIFT_WASM_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@"
}

# The page's folder, DIR/web: the files of web/, the module built in DIR and
# the example.
web_folder() {
  local dir=$1
  rm -rf "$dir/web" && mkdir -p "$dir/web"
  cp web/*.html web/*.js web/*.css "$dir/web/"
  cp "$dir/ruleshift.wasm" "$dir/web/"
  cp examples/assertions.json "$dir/web/example.json"
  echo "$dir/web"
}

# The scripts that drive the page in headless Chromium, beside
# puppeteer-core (pinned in tests/web/package-lock.json), in
# build-wasm-e2e/browser.
browser_scripts() {
  install_missing chromium
  install_command npm npm
  rm -rf build-wasm-e2e/browser && mkdir -p build-wasm-e2e/browser
  cp tests/web/package.json tests/web/package-lock.json tests/web/serve.mjs tests/web/page_test.mjs bench/web.mjs \
    build-wasm-e2e/browser/
  (cd build-wasm-e2e/browser && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
}

# The stamped module and its page (build-release-wasm/web), and a zip of them
# in dist/, reproducibly.
release_web() {
  TARGETS=ruleshift build_wasm build-release-wasm "${stamps[@]}"
  web_folder build-release-wasm
  local top=ruleshift-$version-web
  rm -rf build-release-wasm/stage && mkdir -p build-release-wasm/stage
  cp -r build-release-wasm/web "build-release-wasm/stage/$top"
  find build-release-wasm/stage -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  rm -f "dist/$top.zip"
  (cd build-release-wasm/stage && find "$top" | sort | zip -q -X -D "../../dist/$top.zip" -@)
  echo "dist/$top.zip"
}

# wine for the tests: its own prefix in the build tree, a server that stays
# up for the whole run, no debug chatter, UTF-8, and no TZ (its C runtime
# misreads IANA zone names).
start_wine() {
  export WINEPREFIX=$PWD/build-windows/wineprefix WINEDEBUG=-all LANG=C.UTF-8
  unset TZ
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wine wineboot --init >/dev/null 2>&1
  trap 'wineserver -k || true' EXIT
}

# Release builds are reproducible: the stamps and every time in an archive
# come from the commit (SOURCE_DATE_EPOCH, unless given), build paths are
# mapped away (CMake adds -ffile-prefix-map), archive members are sorted and
# owned by root. Artifacts land in dist/ with their SHA256SUMS.
release_setup() {
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
  export TZ=UTC LC_ALL=C.UTF-8
  version=$(git describe --tags --abbrev=0 2>/dev/null | sed 's/^v//' || true)
  version=${version:-0.0.0}
  stamps=(-DRULESHIFT_VERSION="$version" -DRULESHIFT_COMMIT="$(git rev-parse --short=7 HEAD)"
    -DRULESHIFT_DATE="$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%dT%H:%M:%SZ)" -DRULESHIFT_TESTS=OFF)
  mkdir -p dist
}

# A tar.gz of DIR's folder NAME, reproducibly.
pack_tar() {
  tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --mode=go-w \
    -C "$1" -cf - "$2" | gzip -9n >"$3"
}

# The archive of the Linux program of build folder DIR for other
# distributions, named after the platform the build is for: the program,
# its notices, and the manual page, completions and schemas of the machine's
# own build-release (what `cmake --install` installs), with the users'
# README and an install script.
linux_archive() {
  local dir=$1 top stage=$1/stage
  top=ruleshift-$version-$(cat "$dir/platform")
  rm -rf "$stage" && mkdir -p "$stage/$top/completions" "$stage/$top/schemas"
  cp "$dir/ruleshift" build-release/ruleshift.1 LICENSE "$dir/THIRD-PARTY-NOTICES.txt" \
    packaging/install.sh "$stage/$top/"
  cp -r "$dir/licenses" "$stage/$top/"
  tools/user-readme.sh linux >"$stage/$top/README.txt"
  cp build-release/completions/* "$stage/$top/completions/"
  cp build-release/jsonschema/*.json "$stage/$top/schemas/"
  pack_tar "$stage" "$top" "dist/$top.tar.gz"
  echo "dist/$top.tar.gz"
}

# Linux on x86-64: build-release/ruleshift and its archive.
release_linux() {
  configure_and_build build-release "${stamps[@]}"
  ./build-release/ruleshift --version
  linux_archive build-release
}

# Linux on arm64: build-release-arm64/ruleshift, cross-built, and its
# archive; what the generators write comes from build-release.
release_arm64() {
  configure_and_build build-release "${stamps[@]}"
  configure_and_build build-release-arm64 "${stamps[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" -DRULESHIFT_HOST_BUILD="$PWD/build-release"
  /usr/bin/qemu-aarch64-static build-release-arm64/ruleshift --version
  linux_archive build-release-arm64
}

# Windows: build-release-windows/ruleshift.exe, and a zip of one folder with
# it, the users' README and the licence as text files a double-click opens,
# the notices and the JSON Schemas (written by a host build).
release_windows() {
  local prefix
  prefix=$(tools/windows-deps.sh)
  TARGETS=ruleshift configure_and_build build-release-windows "${stamps[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DRULESHIFT_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix"
  TARGETS=jsonschema configure_and_build build-release "${stamps[@]}"
  local top stage=build-release-windows/stage
  top=ruleshift-$version-$(cat build-release-windows/platform)
  rm -rf "$stage" && mkdir -p "$stage/$top/schemas"
  cp build-release-windows/ruleshift.exe build-release-windows/THIRD-PARTY-NOTICES.txt "$stage/$top/"
  cp -r build-release-windows/licenses "$stage/$top/"
  sed 's/$/\r/' LICENSE >"$stage/$top/LICENSE.txt"
  tools/user-readme.sh windows >"$stage/$top/README.txt"
  cp build-release/jsonschema/*.json "$stage/$top/schemas/"
  find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  rm -f "dist/$top.zip"
  (cd "$stage" && find "$top" | sort | zip -q -X -D "../../dist/$top.zip" -@)
  echo "dist/$top.zip"
}

# The Debian package of what `cmake --install` installs from build folder
# DIR (configured and built already), checked by lintian.
release_deb() {
  local dir=$1 deb
  (cd "$dir" && rm -f ruleshift_*.deb && cpack -G DEB >/dev/null)
  deb=$(ls "$dir"/ruleshift_*.deb)
  # As root (CI and the README's machine), lintian would warn about it.
  lintian --allow-root --fail-on error "$deb"
  cp "$deb" dist/
  echo "dist/$(basename "$deb")"
}

release_checksums() {
  (cd dist && find . -maxdepth 1 -type f ! -name SHA256SUMS | sed 's|^\./||' | sort | xargs sha256sum >SHA256SUMS)
  echo "dist/SHA256SUMS"
}

case "${1:-build}" in
  example)
    install_missing "${PACKAGES[@]}"
    TARGETS=ruleshift configure_and_build build
    ./build/ruleshift --input examples/assertions.json
    echo
    echo "converted examples/assertions.json with build/ruleshift" >&2
    ;;
  test)
    install_missing "${PACKAGES[@]}" groff-base man-db python3-jsonschema zsh fish
    configure_and_build build
    run_tests build
    configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DRULESHIFT_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1 run_tests build-sanitize
    ;;
  build)
    install_missing "${PACKAGES[@]}"
    TARGETS=ruleshift configure_and_build build
    ;;
  bench)
    install_missing "${PACKAGES[@]}" jq time
    configure_and_build build -DRULESHIFT_BENCH=ON
    bench/compare.sh build
    ;;
  fuzz)
    install_missing "${PACKAGES[@]}" libclang-rt-14-dev binutils
    TARGETS="fuzz_decode fuzz_cli fuzz_writer" configure_and_build build-fuzz -DRULESHIFT_FUZZ=ON -DRULESHIFT_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    seconds=${2:-60}
    for target in decode cli writer; do
      seeds=fuzz/seeds/$target
      [[ $target == writer ]] && seeds=fuzz/seeds/decode
      mkdir -p "build-fuzz/corpus/$target" "build-fuzz/findings"
      echo "fuzz_$target: ${seconds}s"
      "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix=build-fuzz/findings/ "build-fuzz/corpus/$target" "$seeds" 2>&1 | grep -E "^(Done|stat::number_of_executed_units|==.*ERROR|SUMMARY)"
    done
    ;;
  release | release-linux | release-windows | release-arm64)
    install_missing "${PACKAGES[@]}" git
    release_setup
    if [[ $1 == release || $1 == release-linux ]]; then
      release_linux
    fi
    if [[ $1 == release || $1 == release-arm64 ]]; then
      install_arm64
      release_arm64
    fi
    if [[ $1 == release || $1 == release-windows ]]; then
      install_missing "${WINDOWS_PACKAGES[@]}" zip
      release_windows
    fi
    if [[ $1 == release ]]; then
      install_missing "${WEB_PACKAGES[@]}"
      release_web
      install_missing lintian
      release_deb build-release
      release_deb build-release-arm64
    fi
    release_checksums
    ;;
  package)
    install_missing "${PACKAGES[@]}" git lintian
    release_setup
    configure_and_build build-release "${stamps[@]}"
    release_deb build-release
    release_checksums
    ;;
  windows)
    install_missing "${PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
    TARGETS=ruleshift build_windows -DRULESHIFT_TESTS=OFF
    echo "build-windows/ruleshift.exe"
    ;;
  test-windows)
    install_missing "${PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" wine wine64 tmux
    build_windows -DRULESHIFT_TESTS=ON
    start_wine
    run_tests build-windows
    # The end-to-end tests are a host program that runs the exe under wine.
    mkdir -p build-windows-e2e
    printf '#!/bin/sh\nexec wine %s "$@"\n' "$PWD/build-windows/ruleshift.exe" >build-windows-e2e/ruleshift-wine
    chmod +x build-windows-e2e/ruleshift-wine
    test_e2e_through build-windows-e2e build-windows "$PWD/build-windows-e2e/ruleshift-wine"
    ;;
  arm64)
    install_missing "${PACKAGES[@]}"
    install_arm64
    TARGETS=ruleshift build_arm64 -DRULESHIFT_TESTS=OFF
    echo "build-arm64/ruleshift"
    ;;
  test-arm64)
    install_missing "${PACKAGES[@]}"
    install_arm64
    build_arm64 -DRULESHIFT_TESTS=ON
    run_tests build-arm64
    # This machine's kernel cannot start an arm64 program: the end-to-end
    # tests, a host program, start it through qemu.
    mkdir -p build-arm64-e2e
    printf '#!/bin/sh\nexec /usr/bin/qemu-aarch64-static %s "$@"\n' "$PWD/build-arm64/ruleshift" >build-arm64-e2e/ruleshift-qemu
    chmod +x build-arm64-e2e/ruleshift-qemu
    test_e2e_through build-arm64-e2e build-arm64 "$PWD/build-arm64-e2e/ruleshift-qemu" -DRULESHIFT_E2E_EMULATED=ON
    ;;
  web)
    install_missing "${PACKAGES[@]}" "${WEB_PACKAGES[@]}" git
    release_setup
    release_web
    release_checksums
    ;;
  test-web)
    install_missing "${PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    install_command node nodejs
    build_wasm build-wasm -DRULESHIFT_TESTS=ON
    run_tests build-wasm
    # The end-to-end tests: a host program that runs the module under node.
    mkdir -p build-wasm-e2e
    printf '#!/bin/sh\nexec node %s %s "$@"\n' "$PWD/tests/web/run.mjs" "$PWD/build-wasm/ruleshift.wasm" \
      >build-wasm-e2e/ruleshift-node
    chmod +x build-wasm-e2e/ruleshift-node
    test_e2e_through build-wasm-e2e build-wasm "$PWD/build-wasm-e2e/ruleshift-node"
    # The page in headless Chromium, driven by puppeteer-core (pinned in
    # tests/web/package-lock.json), against the e2e build's native program.
    web_folder build-wasm
    browser_scripts
    node build-wasm-e2e/browser/page_test.mjs build-wasm/web build-wasm-e2e/ruleshift
    ;;
  bench-web)
    install_missing "${PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    install_command node nodejs
    TARGETS=ruleshift build_wasm build-wasm
    web_folder build-wasm
    TARGETS=ruleshift configure_and_build build-wasm-e2e
    browser_scripts
    node build-wasm-e2e/browser/web.mjs build-wasm/web build-wasm-e2e/ruleshift
    ;;
  help | -h | --help)
    # The commands, as the comment at the top of this file lists them.
    sed -n '/^#   \.\/build\.sh/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,3\}//'
    ;;
  *)
    echo "usage: $0 [example|test|build|bench|fuzz|release|release-linux|release-windows|release-arm64|package|windows|test-windows|arm64|test-arm64|web|test-web|bench-web|help]" >&2
    exit 2
    ;;
esac
