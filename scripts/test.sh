#!/usr/bin/env bash
# Checks the links of README.md and docs/, runs every test of the build in $1
# (default build/), then a bounded fuzz run (about a minute) when clang's
# libFuzzer is there, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-sanitize/).
#
#   MOTTLEX_FUZZ_TEST_SECONDS  length of the bounded fuzz run (default 60)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
jobs=$(nproc)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

echo "== Links in README.md and docs/"
python3 "$root/scripts/check-links.py"

echo "== Tests ($build)"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

echo "== Bounded fuzz run"
if bash "$root/scripts/fuzz.sh" --check; then
  bash "$root/scripts/fuzz.sh" --seconds "${MOTTLEX_FUZZ_TEST_SECONDS:-60}"
else
  echo "clang's libFuzzer is not available: fuzz run skipped (scripts/install-deps.sh installs it)"
fi

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize)"
sanitize="$root/build-sanitize"
# MOTTLEX_NO_VECTOR_CLONES: this build runs the portable versions of the hot
# loops, which the main build (picking AVX2 or AVX-512 where present) skips.
cmake -S "$root" -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMOTTLEX_SANITIZE=ON -DMOTTLEX_WITH_BENCH=OFF -DCMAKE_CXX_FLAGS=-DMOTTLEX_NO_VECTOR_CLONES >/dev/null
cmake --build "$sanitize" -j "$jobs"
# Any report fails its test: errors abort (the build uses
# -fno-sanitize-recover), leaks end the process with an error status. The
# suppressions name only allocations that system libraries keep for good.
ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1" \
LSAN_OPTIONS="suppressions=$root/scripts/sanitizer/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir "$sanitize" --output-on-failure -j "$jobs"
