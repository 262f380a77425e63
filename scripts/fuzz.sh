#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs them one
# after the other, sharing a time budget.
#
#   scripts/fuzz.sh                 about 10 minutes (MOTTLEX_FUZZ_SECONDS)
#   scripts/fuzz.sh --seconds 60    the bounded run of `make test` (at least
#                                   one second for each target)
#   scripts/fuzz.sh --check         exit 0 when clang's libFuzzer works here
#
# The corpus grows in build-fuzz/corpus/ from run to run (seeds are written
# by the bitmap, PNG, PNM and Tiff writers at build time). The saved inputs in
# fuzz/regressions/<target>/ are replayed first and seed the run. A crash
# leaves its input in build-fuzz/artifacts/<target>/ and makes the script fail.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${MOTTLEX_FUZZ_SECONDS:-600}

usage() {
  sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
}

libfuzzer_available() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local probe
  probe=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/probe.cpp"
  local status=0
  clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 || status=1
  rm -rf "$probe"
  return $status
}

seeds="$build/fuzz/seeds"
# Share of the budget per target: the header check is cheap and saturates
# quickly; the file targets read and measure real files. Seed folders are
# separated by ':'.
targets=(
  "fuzz_bitmap_header  1 $seeds/header 256"
  "fuzz_bitmap_loader  3 $seeds/run    20000"
  "fuzz_analysis_run   2 $seeds/run:$seeds/png:$seeds/tiff:$seeds/pnm 20000"
  "fuzz_bitmap_rows    3 $seeds/run    20000"
  "fuzz_png_rows       2 $seeds/png    20000"
  "fuzz_pnm_rows       2 $seeds/pnm    20000"
  "fuzz_tiff_rows      2 $seeds/tiff   20000"
  "fuzz_tile_run       2 $seeds/run:$seeds/png:$seeds/tiff:$seeds/pnm 20000"
  "fuzz_repeat_run     2 $seeds/repeat 20000"
  "fuzz_sample_array   1 $seeds/array  140000"
)
shares=20

while (($# > 0)); do
  case $1 in
    --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
    --check) libfuzzer_available; exit ;;
    -h|--help) usage; exit 0 ;;
    *) echo "fuzz.sh: unknown argument $1" >&2; usage >&2; exit 2 ;;
  esac
done
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < ${#targets[@]})); then
  echo "fuzz.sh: --seconds wants a whole number of at least ${#targets[@]} (one second per target)" >&2
  exit 2
fi
if ! libfuzzer_available; then
  echo "fuzz.sh: clang++ with libFuzzer is not available (install clang and libclang-rt-14-dev)" >&2
  exit 1
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMOTTLEX_WITH_FUZZ=ON -DMOTTLEX_WITH_GUI=OFF -DMOTTLEX_WITH_BENCH=OFF -DMOTTLEX_WITH_TESTS=OFF >/dev/null
names=()
for entry in "${targets[@]}"; do names+=("${entry%% *}"); done
# The targets that run whole measurements write their inputs and result
# files into a scratch folder of their own under here; a target stopped by
# its time limit may leave its folder behind, so the whole is cleared.
rm -rf "$build/scratch"
mkdir -p "$build/scratch"
export TMPDIR="$build/scratch"
trap 'rm -rf "$build/scratch"' EXIT
cmake --build "$build" -j 2 --target "${names[@]}" fuzz_seeds

# Every target gets one second (libFuzzer reads -max_total_time=0 as "no
# limit"), and the seconds left over are shared out by the shares above,
# rounded on the running total so that the budgets add up to exactly N.
spare=$((seconds - ${#targets[@]}))
shared_so_far=0
shares_so_far=0
failures=()

for entry in "${targets[@]}"; do
  read -r target share seed_list max_len <<<"$entry"
  IFS=: read -ra seed_dirs <<<"$seed_list"
  shares_so_far=$((shares_so_far + share))
  budget=$((1 + spare * shares_so_far / shares - shared_so_far))
  shared_so_far=$((spare * shares_so_far / shares))
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"

  # The inputs saved from earlier runs (CTest replays them too) are replayed
  # first, then seed the run.
  regressions="$root/fuzz/regressions/$target"
  if [[ -d $regressions ]]; then
    mapfile -t saved < <(find "$regressions" -maxdepth 1 -type f | sort)
    if ((${#saved[@]} > 0)); then
      "$build/fuzz/$target" "${saved[@]}" >"$log.regressions" 2>&1 ||
        failures+=("$target fails on a saved input|$log.regressions")
      seed_dirs+=("$regressions")
    fi
  fi

  echo "fuzz.sh: $target for ${budget}s (log: $log)"
  status=0
  "$build/fuzz/$target" -max_total_time="$budget" -max_len="$max_len" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "${seed_dirs[@]}" >"$log" 2>&1 || status=$?
  grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 | sed "s/^/  $target: /" || true
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$log" | sed "s/^/  /" || true
  ((status == 0)) || failures+=("$target found a failure (exit $status)|$log")
done

# The failures come last, whole, so that the end of a CI log shows them: the
# rule broken, where, and the input (base64) when it is small enough to
# copy out of the log into fuzz/regressions/.
for failure in "${failures[@]}"; do
  what=${failure%%|*}
  log=${failure#*|}
  echo "fuzz.sh: $what; log: $log" >&2
  grep -E -A12 'broken rule|ERROR: |ALARM: |==[0-9]+==' "$log" | head -60 | sed 's/^/  /' >&2 || true
  grep -oE "Test unit written to [^ ]+" "$log" | while read -r _ _ _ _ unit; do
    if [[ -f $unit && $(stat -c %s "$unit") -le 6000 ]]; then
      echo "  input $unit (base64):" >&2
      base64 -w 100 "$unit" | sed 's/^/    /' >&2
    fi
  done
done
((${#failures[@]} == 0))
