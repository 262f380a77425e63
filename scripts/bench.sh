#!/usr/bin/env bash
# Runs the benchmarks of the Release build in $1 (default build/): the
# operations of one run against the plain way, then whole processes, then
# the streamed formats against the uncompressed bitmap and the decoding
# libraries alone (MOTTLEX_FORMAT_RUNS repetitions, default 5), then table
# mode against one process per file, the tile map's cost (MOTTLEX_TILE_RUNS
# repetitions, default 7), a pair of repeat scans against a single scan
# (MOTTLEX_REPEAT_RUNS repetitions, default 5), the noise power spectra
# against the plain run (MOTTLEX_SPECTRUM_RUNS repetitions, default 5), the
# spectrum's peak rule in figures (false alarms, sensitivity), then
# what the window's parts cost on large images (MOTTLEX_WINDOW_RUNS
# repetitions, default 5; with the window build only), then the Python
# module against the command line and a table on a local Dask cluster (with
# the module built: MOTTLEX_PYTHON_RUNS runs, default 15; MOTTLEX_DASK_FILES
# files of 2000 x 2000, default 1000, and MOTTLEX_DASK_ROUNDS rounds,
# default 3).
# MOTTLEX_BENCH_REPETITIONS and MOTTLEX_PROCESS_RUNS change how often each
# figure is taken; further arguments go to mottlex-bench (for example
# --benchmark_filter=MeasureNoise). MOTTLEX_TABLE_FILES and
# MOTTLEX_TABLE_ROUNDS size the table-mode figures.
set -euo pipefail
build=${1:-build}
shift || true
repetitions=${MOTTLEX_BENCH_REPETITIONS:-10}
process_runs=${MOTTLEX_PROCESS_RUNS:-20}
table_files=${MOTTLEX_TABLE_FILES:-200}
table_rounds=${MOTTLEX_TABLE_ROUNDS:-3}

for program in "$build/bench/mottlex-bench" "$build/bench/process-figures" "$build/bench/format-bench" \
               "$build/bench/literal-baseline" "$build/bench/table-figures" "$build/bench/tile-figures" "$build/bench/repeat-bench" \
               "$build/bench/spectrum-bench" "$build/bench/peak-figures" "$build/bench/thread-figures" \
               "$build/mottlex-cli"; do
  if [[ ! -x $program ]]; then
    echo "bench.sh: $program is missing; build with MOTTLEX_WITH_BENCH=ON (make bench does)" >&2
    exit 1
  fi
done
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
if [[ $build_type != Release ]]; then
  echo "bench.sh: warning: $build is a '$build_type' build; figures are meant for Release" >&2
fi

# The image and the result files go to a memory-backed folder when there is
# one: on ext4, truncating and rewriting "resultSD.csv" makes close() start
# writeback, which adds 0.2 to 5 ms to every run either way and hides the
# computation. MOTTLEX_BENCH_DIR chooses another folder.
bench_dir=${MOTTLEX_BENCH_DIR:-/dev/shm}
if [[ -d $bench_dir && -w $bench_dir ]]; then
  export TMPDIR=$bench_dir
fi
echo "Scratch folder: ${TMPDIR:-/tmp} ($(stat -f -c %T "${TMPDIR:-/tmp}"))"

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) CPUs," \
     "transparent huge pages: $(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo unknown)"
echo "Load before the run:$(uptime | sed 's/.*load average//')"
echo

"$build/bench/mottlex-bench" --benchmark_repetitions="$repetitions" "$@"

echo
"$build/bench/process-figures" "$process_runs" 4 45 \
  "$build/mottlex-cli" "$build/bench/literal-baseline" "$build/mottlex-cli:nothp"
echo
"$build/bench/format-bench" "$build/mottlex-cli" "${MOTTLEX_FORMAT_RUNS:-5}"
echo
"$build/bench/table-figures" "$build/mottlex-cli" "$table_files" "$table_rounds"
echo
"$build/bench/tile-figures" "$build/mottlex-cli" "${MOTTLEX_TILE_RUNS:-7}"
echo
"$build/bench/repeat-bench" "$build/mottlex-cli" "${MOTTLEX_REPEAT_RUNS:-5}"
echo
"$build/bench/thread-figures" "$build/mottlex-cli" "${MOTTLEX_THREAD_RUNS:-5}"
echo
"$build/bench/spectrum-bench" "$build/mottlex-cli" "${MOTTLEX_SPECTRUM_RUNS:-5}"
echo
"$build/bench/peak-figures"
if [[ -x $build/bench/window-figures ]]; then
  echo
  "$build/bench/window-figures" "${MOTTLEX_WINDOW_RUNS:-5}"
fi
if [[ -d $build/python/mottlex ]]; then
  echo
  PYTHONPATH="$build/python" /usr/bin/python3 "$(dirname "$0")/../bench/python_figures.py" "$build/mottlex-cli" \
    "${MOTTLEX_PYTHON_RUNS:-15}"
fi
echo "Load after the run:$(uptime | sed 's/.*load average//')"
