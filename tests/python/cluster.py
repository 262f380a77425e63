"""A real Dask cluster on this machine for the cluster tests: a `dask
scheduler` and `dask worker` processes talking over TCP on 127.0.0.1, each
started here and stopped by its process id."""

import os
import pathlib
import signal
import subprocess
import sys
import time

from distributed import Client

DASK = "/usr/bin/dask"
TIMEOUT = 60  # seconds for any one step


class Cluster:
    def __init__(self, folder, workers=2):
        self.folder = pathlib.Path(folder)
        self.processes = []
        self.client = None
        try:
            self._start(workers)
        except BaseException:
            self.stop()
            raise

    def _start(self, workers):
        scheduler_file = self.folder / "scheduler.json"
        self._launch("scheduler", "scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                     "--scheduler-file", scheduler_file)
        self._wait_for(scheduler_file.exists, "the scheduler's address")
        for k in range(workers):
            # No nanny: the worker is the process started here, so killing its
            # id kills the worker and nothing restarts it.
            self._launch(f"worker-{k}", "worker", "--scheduler-file", scheduler_file, "--host", "127.0.0.1",
                         "--nthreads", "1", "--no-nanny", "--no-dashboard", "--name", f"worker-{k}",
                         "--local-directory", self.folder / f"worker-{k}")
        self.client = Client(scheduler_file=str(scheduler_file), timeout=TIMEOUT)
        self.client.wait_for_workers(workers, timeout=TIMEOUT)

    def _launch(self, name, *arguments):
        log = open(self.folder / f"{name}.log", "wb")
        process = subprocess.Popen([DASK, *map(str, arguments)], stdout=log, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
        log.close()
        self.processes.append(process)
        return process

    def _wait_for(self, condition, what):
        deadline = time.monotonic() + TIMEOUT
        while not condition():
            if time.monotonic() > deadline:
                raise TimeoutError(f"no {what} within {TIMEOUT} s")
            if any(p.poll() is not None for p in self.processes):
                raise RuntimeError(f"a cluster process ended early; see the logs in {self.folder}")
            time.sleep(0.05)

    def worker_pids(self):
        """Each worker's address and process id, for the workers started here."""
        ours = {p.pid for p in self.processes}
        return {address: pid for address, pid in self.client.run(os.getpid).items() if pid in ours}

    def kill(self, pid):
        os.kill(pid, signal.SIGKILL)

    def stop(self):
        if self.client is not None:
            self.client.close(timeout=10)
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for process in self.processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout=10)
