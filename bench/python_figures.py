"""python_figures.py CLI [RUNS]: the Python module against the command line,
on images written into a scratch folder under $TMPDIR.

1. mottlex.measure on a 2000 x 2000 8-bit bitmap (and on the same picture
   as an array) against one mottlex-cli process on the file (at most 1.1 x);
   medians of RUNS (default 15) runs, taking turns.
2. Four such measurements on four threads against one after another: the
   interpreter's lock is released while the core reads.
3. A table of MOTTLEX_DASK_FILES (default 1000) different 2000 x 2000 bitmaps
   through mottlex.dask.table on a scheduler and two local worker processes
   (one thread each) against mottlex-cli -j 2 -o (at most 1.3 x), medians of
   MOTTLEX_DASK_ROUNDS (default 3) rounds; and Dask's own overhead per task,
   from as many tasks that do nothing.
Run with the interpreter the module is built for (/usr/bin/python3) and the
package on PYTHONPATH (scripts/bench.sh does both).
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np
from PIL import Image

import mottlex

SIDE = 2000


def median_seconds(call, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times), min(times), max(times)


def load():
    return os.getloadavg()[0]


def noise(seed):
    return np.random.default_rng(seed).integers(0, 256, (SIDE, SIDE), dtype=np.uint8)


def measure_against_process(cli, folder, runs):
    picture = noise(1)
    path = os.path.join(folder, "noise.bmp")
    Image.fromarray(picture, "L").save(path)
    process = lambda: subprocess.run([cli, path], cwd=folder, check=True, capture_output=True)
    alternatives = {"mottlex-cli noise.bmp (one process)": process,
                    "mottlex.measure(path)": lambda: mottlex.measure(path),
                    "mottlex.measure(array)": lambda: mottlex.measure(picture)}
    times = {label: [] for label in alternatives}
    for _ in range(runs):  # taking turns, so that a disturbance hits all alike
        for label, call in alternatives.items():
            times[label].append(median_seconds(call, 1)[0])
    base = statistics.median(times["mottlex-cli noise.bmp (one process)"])
    print(f"2000 x 2000 bitmap, medians of {runs} runs (load {load():.1f})")
    for label, values in times.items():
        value = statistics.median(values)
        print(f"  {label:40s} {value * 1e3:8.2f} ms  {value / base:5.2f} x  (range {min(values) * 1e3:.2f}"
              f"..{max(values) * 1e3:.2f} ms)")
    print(f"  target: mottlex.measure within 1.1 x of the process:"
          f" {'met' if statistics.median(times['mottlex.measure(path)']) <= 1.1 * base else 'MISSED'}")


def threads(runs):
    """Four measurements of one thread each on a pool of four against one
    after another (the GIL is released while they run); and one after another
    with each measurement on every processor (threads=None)."""
    pictures = [noise(seed) for seed in range(4)]
    measure_alone = lambda picture: mottlex.measure(picture, threads=1)
    one = median_seconds(lambda: [measure_alone(p) for p in pictures], runs)[0]
    with ThreadPoolExecutor(4) as pool:
        four = median_seconds(lambda: list(pool.map(measure_alone, pictures)), runs)[0]
    spread = median_seconds(lambda: [mottlex.measure(p) for p in pictures], runs)[0]
    print(f"Four 2000 x 2000 arrays on {os.cpu_count()} processors (load {load():.1f})")
    print(f"  threads=1: one after another {one * 1e3:.1f} ms, on four threads {four * 1e3:.1f} ms: {four / one:.2f} x")
    print(f"  threads=None, one after another: {spread * 1e3:.1f} ms: {spread / one:.2f} x")


def write_files(folder, count):
    """`count` bitmaps of eight different pictures, in turn."""
    encoded = []
    for seed in range(8):
        path = os.path.join(folder, f"picture{seed}.bmp")
        Image.fromarray(noise(100 + seed), "L").save(path)
        encoded.append(path)
    paths = []
    for k in range(count):
        path = os.path.join(folder, f"scan{k:05}.bmp")
        shutil.copyfile(encoded[k % 8], path)
        paths.append(path)
    for path in encoded:
        os.remove(path)
    return paths


def processor_seconds():
    import resource

    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def children_processor_seconds():
    import resource

    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


# Files a task for the batched table: enough that a task's own cost is small
# beside its files' (a few ms each).
BATCH = 20


def cluster_table(cli, folder, count, rounds):
    from distributed import Client, LocalCluster

    import mottlex.dask

    paths = write_files(folder, count)
    table = os.path.join(folder, "table.csv")
    cli_run = lambda: subprocess.run([cli, "-j", "2", "-o", table, *paths], cwd=folder, check=True, capture_output=True)
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as client:
        dask_run = lambda: mottlex.dask.table(paths, client, progress=False)
        batched_run = lambda: mottlex.dask.table(paths, client, progress=False, files_per_task=BATCH)
        dask_run()  # the workers import the module once
        batched_time = median_seconds(batched_run, rounds)[0]
        cli_times, dask_times, cli_cpu, dask_cpu = [], [], [], []
        for _ in range(rounds):
            before = children_processor_seconds()
            cli_times.append(median_seconds(cli_run, 1)[0])
            cli_cpu.append(children_processor_seconds() - before)
            workers, here = client.run(processor_seconds), processor_seconds()
            dask_times.append(median_seconds(dask_run, 1)[0])
            dask_cpu.append(sum(client.run(processor_seconds).values()) - sum(workers.values()) +
                            processor_seconds() - here)
        empty = median_seconds(lambda: client.gather(client.map(int, range(count), pure=False)), rounds)[0]
    cli_time, dask_time = statistics.median(cli_times), statistics.median(dask_times)
    cli_per_file, dask_per_file = statistics.median(cli_cpu) / count, statistics.median(dask_cpu) / count
    print(f"{count} files of 2000 x 2000, medians of {rounds} rounds (load {load():.1f})")
    print(f"  mottlex-cli -j 2 -o            {cli_time:7.2f} s  {count / cli_time:7.1f} files/s  "
          f"{cli_per_file * 1e3:5.2f} ms of processor time a file")
    print(f"  mottlex.dask.table, 2 workers  {dask_time:7.2f} s  {count / dask_time:7.1f} files/s  "
          f"{dask_per_file * 1e3:5.2f} ms of processor time a file (workers, scheduler and client)")
    print(f"  mottlex.dask.table, {BATCH} files a task {batched_time:7.2f} s  {count / batched_time:7.1f} files/s  "
          f"wall {batched_time / cli_time:.2f} x ({'met' if batched_time <= 1.3 * cli_time else 'MISSED'}: at most 1.3 x)")
    print(f"  wall {dask_time / cli_time:.2f} x, processor time {dask_per_file / cli_per_file:.2f} x"
          f" ({'met' if dask_time <= 1.3 * cli_time else 'MISSED'}: at most 1.3 x)")
    print(f"  overhead per task: {(dask_per_file - cli_per_file) * 1e3:.2f} ms of processor time;"
          f" {empty / count * 1e3:.2f} ms of wall time per empty task")


def main():
    cli = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    count = int(os.environ.get("MOTTLEX_DASK_FILES", "1000"))
    rounds = int(os.environ.get("MOTTLEX_DASK_ROUNDS", "3"))
    folder = tempfile.mkdtemp(prefix="mottlex-python-", dir=os.environ.get("TMPDIR"))
    try:
        measure_against_process(cli, folder, runs)
        print()
        threads(max(3, runs // 3))
        print()
        cluster_table(cli, folder, count, rounds)
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
