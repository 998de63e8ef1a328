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
#   ./build.sh release   build with version, commit and UTC build time from git,
#                        for Linux and for Windows (a zip of the exe and README)
#   ./build.sh package   a stamped Debian package (build-release/ruleshift_*.deb),
#                        checked with lintian
#   ./build.sh windows   cross-build build-windows/ruleshift.exe with mingw-w64
#   ./build.sh test-windows
#                        cross-build and run the unit tests and the end-to-end
#                        tests against the exe under wine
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

WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev)

# Cross-builds the Windows program (and, with tests, its unit tests) into
# build-windows; the dependencies come from a cached prefix.
build_windows() {
  local prefix
  prefix=$(tools/windows-deps.sh)
  configure_and_build build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DRULESHIFT_WINDOWS_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR=wine "$@"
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

case "${1:-build}" in
  example)
    install_missing "${PACKAGES[@]}"
    TARGETS=ruleshift configure_and_build build
    ./build/ruleshift --input examples/assertions.json
    echo
    ;;
  test)
    install_missing "${PACKAGES[@]}" groff-base man-db python3-jsonschema
    configure_and_build build
    ctest --test-dir build --output-on-failure "$(jobs_flag)"
    configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DRULESHIFT_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-sanitize --output-on-failure "$(jobs_flag)"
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
  release)
    install_missing "${PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" git
    version=$(git describe --tags --abbrev=0 2>/dev/null | sed 's/^v//' || true)
    stamps=(-DRULESHIFT_VERSION="${version:-0.0.0}" -DRULESHIFT_COMMIT="$(git rev-parse --short=7 HEAD)"
      -DRULESHIFT_DATE="$(date -u +%Y-%m-%dT%H:%M:%SZ)")
    # Everything `cmake --install` installs: the program, its manual page,
    # schemas and changelog.
    configure_and_build build-release -DRULESHIFT_TESTS=OFF "${stamps[@]}"
    ./build-release/ruleshift --version
    prefix=$(tools/windows-deps.sh)
    TARGETS=ruleshift configure_and_build build-release-windows -DRULESHIFT_TESTS=OFF "${stamps[@]}" \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DRULESHIFT_WINDOWS_PREFIX="$prefix" \
      -DCMAKE_PREFIX_PATH="$prefix"
    zip=ruleshift-${version:-0.0.0}-windows-amd64.zip
    rm -rf build-release-windows/zip && mkdir -p build-release-windows/zip
    cp build-release-windows/ruleshift.exe README.md build-release-windows/zip/
    (cd build-release-windows/zip && cmake -E tar cf "../$zip" --format=zip ruleshift.exe README.md)
    echo "build-release-windows/$zip"
    ;;
  package)
    install_missing "${PACKAGES[@]}" git lintian
    version=$(git describe --tags --abbrev=0 2>/dev/null | sed 's/^v//' || true)
    # Everything that is installed: the program, its manual page, schemas
    # and changelog.
    configure_and_build build-release -DRULESHIFT_TESTS=OFF \
      -DRULESHIFT_VERSION="${version:-0.0.0}" -DRULESHIFT_COMMIT="$(git rev-parse --short=7 HEAD)" \
      -DRULESHIFT_DATE="$(date -u +%Y-%m-%dT%H:%M:%SZ)"
    (cd build-release && cpack -G DEB >/dev/null)
    deb=$(ls build-release/ruleshift_*.deb)
    lintian --fail-on error "$deb"
    echo "$deb"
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
    ctest --test-dir build-windows --output-on-failure "$(jobs_flag)"
    # The end-to-end tests are a host program that runs the exe under wine.
    mkdir -p build-windows-e2e
    printf '#!/bin/sh\nexec wine %s "$@"\n' "$PWD/build-windows/ruleshift.exe" >build-windows-e2e/ruleshift-wine
    chmod +x build-windows-e2e/ruleshift-wine
    TARGETS=ruleshift_e2e configure_and_build build-windows-e2e \
      -DRULESHIFT_E2E_PROGRAM="$PWD/build-windows-e2e/ruleshift-wine" -DRULESHIFT_E2E_WINDOWS=ON
    ctest --test-dir build-windows-e2e --output-on-failure "$(jobs_flag)"
    ;;
  help | -h | --help)
    # The commands, as the comment at the top of this file lists them.
    sed -n '/^#   \.\/build\.sh/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,3\}//'
    ;;
  *)
    echo "usage: $0 [example|test|build|bench|fuzz|release|package|windows|test-windows|help]" >&2
    exit 2
    ;;
esac
