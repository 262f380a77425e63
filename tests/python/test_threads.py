"""Measurements on several threads at once (the interpreter's lock is
released while the core reads): each gets exactly its own numbers."""

from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import mottlex
from conftest import picture, write_picture


def test_measurements_on_threads_are_those_of_one_at_a_time(tmp_path):
    sources = [picture(150, 170, seed=s, bits=8 if s % 2 else 16) for s in range(6)]
    sources[2] = write_picture(tmp_path / "scan.bmp", picture(140, 160, seed=2))
    sources[3] = write_picture(tmp_path / "scan.tif", picture(140, 160, seed=3, bits=16))
    options = dict(tiles=16, spectrum=True, segment=32)
    alone = [mottlex.measure(s, **options) for s in sources]
    with ThreadPoolExecutor(4) as pool:
        together = list(pool.map(lambda s: mottlex.measure(s, **options), sources * 3))
    for k, measured in enumerate(together):
        expected = alone[k % len(sources)]
        assert measured.result_csv() == expected.result_csv()
        assert np.array_equal(measured.spectrum.horizontal.power, expected.spectrum.horizontal.power)
        assert measured.tiles.summary == expected.tiles.summary


def test_tables_and_repeat_scans_on_threads(tmp_path):
    paths = [write_picture(tmp_path / f"scan-{k}.png", picture(60, 80, seed=k)) for k in range(8)]
    table = mottlex.table(paths, jobs=2)
    pair = [picture(60, 80, seed=1), picture(60, 80, seed=2)]
    split = mottlex.repeat(pair)
    with ThreadPoolExecutor(3) as pool:
        tables = [pool.submit(mottlex.table, paths, jobs=2) for _ in range(2)]
        splits = [pool.submit(mottlex.repeat, pair) for _ in range(2)]
        assert all(t.result().equals(table) for t in tables)
        assert all(s.result().temporal == split.temporal for s in splits)


def test_one_image_on_any_thread_count(tmp_path):
    scan = write_picture(tmp_path / "scan.tif", picture(300, 700, seed=4, bits=16))
    one = mottlex.measure(scan, lags=64, tiles=32, threads=1)
    for threads in (2, 8, None):
        measured = mottlex.measure(scan, lags=64, tiles=32, threads=threads)
        assert measured.result_csv() == one.result_csv()
        assert measured.tiles.summary == one.tiles.summary
        assert np.array_equal(measured.vertical["sd"], one.vertical["sd"], equal_nan=True)
    pair = [picture(300, 700, seed=1), picture(300, 700, seed=2)]
    assert mottlex.repeat(pair, threads=1).temporal == mottlex.repeat(pair, threads=2).temporal


def test_a_thread_count_outside_1_to_256_is_refused():
    for threads in (0, 257):
        with pytest.raises(ValueError, match="threads"):
            mottlex.measure(picture(20, 20, seed=1), threads=threads)
