#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$root/build"
# The server tests run against a private PostgreSQL cluster, started here and stopped at the end.
eval "$("$root/scripts/test-server.sh")"
export LNG_TEST_PG PGPASSWORD
trap '"$root/scripts/test-server.sh" stop "$LNG_TEST_PG_DIR"' EXIT
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2

# The whole suite again, built with the address and undefined-behaviour sanitizers: a bad
# read or write, or undefined behaviour, stops the test it happens in. (Leaks are not looked
# for: Qt and the system libraries keep some memory to the end on purpose.)
cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLNG_SANITIZE=ON -DLNG_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-sanitize"
cd "$root/build-sanitize"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
    ctest --output-on-failure -j2
