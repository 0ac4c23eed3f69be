#!/bin/sh
# mk: set up, build, run and test Marrowkit.
#   ./mk setup   install the build dependencies when missing, build, run the sample script host
#   ./mk test    build with AddressSanitizer and UBSan, run the whole test suite; then the
#                threaded tests under ThreadSanitizer
#   ./mk deps    install the build dependencies only
#   ./mk build   release build into build/
set -eu
cd "$(dirname "$0")"

PACKAGES="cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev libxml2-dev zlib1g-dev libpcre3-dev locales-all"

deps() {
    missing=""
    for p in $PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    if [ -n "$missing" ]; then
        SUDO=""
        [ "$(id -u)" -eq 0 ] || SUDO="sudo"
        $SUDO apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
    fi
}

build() {
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build
}

case "${1:-}" in
deps)
    deps ;;
build)
    build ;;
setup)
    deps
    build
    ./build/tools/mkscript examples/hello.js ;;
test)
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMK_SANITIZE=ON -DMK_BENCH=OFF >/dev/null
    cmake --build build-asan
    ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
    # The threaded tests again under ThreadSanitizer: the library and those tests only.
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMK_TSAN=ON -DMK_BENCH=OFF >/dev/null
    cmake --build build-tsan --target test_platform test_foundation test_dom test_object \
        test_ScriptLib_debuglink
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        ctest --test-dir build-tsan --output-on-failure --no-tests=error \
        -R '^(ZuMemAlloc\.|XmlErrorRouter|XmlErrorEventInfo|Zu_QueueStress|AsyncSocket\.|Socket\.|UdpSocket\.|Thread\.|SharedMemory\.|NamedEvent\.|ScriptDebugLink\.)' ;;
*)
    echo "usage: ./mk setup | test | deps | build" >&2
    exit 2 ;;
esac
