"""mottlex.dask.table on a real cluster (a scheduler and two workers over TCP
on 127.0.0.1): the rows of mottlex-cli -o in input order, and none lost or
doubled when a worker is killed in the middle of a table."""

import threading
import time

import pandas
import pytest

import mottlex
import mottlex.dask
from cluster import TIMEOUT, Cluster
from conftest import frame_text, picture, read_csv, write_picture


@pytest.fixture
def cluster(tmp_path):
    folder = tmp_path / "cluster"
    folder.mkdir()
    running = Cluster(folder)
    try:
        yield running
    finally:
        running.stop()


def test_the_clusters_table_is_the_command_lines(tmp_path, cli, cluster):
    paths = [write_picture(tmp_path / f"scan-{k:02}.{ending}", picture(70 + k, 90, seed=k, bits=bits))
             for k, (ending, bits) in enumerate([("png", 16), ("bmp", 8), ("tif", 8), ("pgm", 16)] * 3)]
    cut = write_picture(tmp_path / "cut.png", picture(40, 40, seed=50))
    cut.write_bytes(cut.read_bytes()[:150])
    inputs = paths + [cut, tmp_path / "missing.png", write_picture(tmp_path / "tiny.png", picture(6, 6, seed=51))]
    options = dict(tiles=16, spectrum=True, segment=32)
    frame = mottlex.dask.table(inputs, cluster.client, progress=False, **options)
    run = cli("-o", "table.csv", "--tiles", "16", "--segment", "32", *inputs)
    assert frame_text(frame) == read_csv(run.folder / "table.csv")
    assert frame.equals(mottlex.table(inputs, **options))
    assert list(frame["outcome"]).count("measured") == 12
    # Several files a task: the same rows, in the same order.
    assert mottlex.dask.table(inputs, cluster.client, progress=False, files_per_task=4, **options).equals(frame)
    for wrong in (0, 2.5, True):
        with pytest.raises(ValueError, match="files_per_task"):
            mottlex.dask.table(inputs, cluster.client, progress=False, files_per_task=wrong)
    # A glob pattern, and the current client by default.
    assert mottlex.dask.table(str(tmp_path / "scan-*.png"), progress=False).equals(mottlex.table(paths[::4]))


def test_a_killed_worker_loses_no_row(tmp_path, cli, cluster):
    paths = [write_picture(tmp_path / f"scan-{k:02}.png", picture(900, 900, seed=k, bits=16, blotch=2))
             for k in range(40)]
    result = {}

    def make_table():
        try:
            result["frame"] = mottlex.dask.table(paths, cluster.client, progress=False)
        except BaseException as error:  # handed to the test's thread
            result["error"] = error

    maker = threading.Thread(target=make_table)
    maker.start()
    try:
        client = cluster.client
        deadline = time.monotonic() + TIMEOUT
        # Kill a worker that is measuring once a few rows are done.
        while True:
            assert time.monotonic() < deadline, "the table never got under way"
            done = sum(1 for holders in client.who_has().values() if holders)
            busy = [address for address, keys in client.processing().items() if keys]
            if done >= 3 and busy:
                break
            time.sleep(0.02)
        victim = cluster.worker_pids()[busy[0]]
        cluster.kill(victim)
        done_at_kill = done
    finally:
        maker.join(timeout=TIMEOUT * 2)
    assert not maker.is_alive(), "the table did not finish after the worker died"
    assert "error" not in result, result.get("error")
    assert done_at_kill < len(paths) - 5, "the worker died too late to test anything"
    assert len(cluster.worker_pids()) == 1
    frame = result["frame"]
    assert len(frame) == len(paths) and list(frame["file"]) == [str(p) for p in paths]
    assert frame_text(frame) == read_csv(cli("-o", "table.csv", *paths).folder / "table.csv")
    assert isinstance(frame, pandas.DataFrame)
