"""mottlex.table against mottlex-cli -o: the same columns and rows, in input
order, failures as rows with their outcome."""

import sys

import numpy as np
import pandas
import pytest

import mottlex
from conftest import frame_text, picture, read_csv, write_picture


@pytest.fixture
def images(tmp_path):
    """A table's inputs: images of several formats, one in a folder with a
    comma in its name, an image too small, a file cut short, a missing one."""
    folder = tmp_path / "folder"
    folder.mkdir()
    write_picture(folder / "b,second.tif", picture(60, 70, seed=2, bits=16))
    write_picture(folder / "a-first.pgm", picture(50, 64, seed=3))
    (folder / "notes.txt").write_text("not an image")
    cut = write_picture(tmp_path / "cut.png", picture(40, 40, seed=4))
    cut.write_bytes(cut.read_bytes()[:200])
    banded = picture(96, 96, seed=5).astype(float) + 25 * np.sin(np.arange(96) * np.pi / 4)
    return [write_picture(tmp_path / "one.bmp", picture(80, 90, seed=1, blotch=5)),
            write_picture(tmp_path / "coarse.png", picture(70, 70, seed=6, blotch=40)),
            write_picture(tmp_path / "banded.png", np.clip(banded, 0, 255).astype(np.uint8)),
            folder,
            write_picture(tmp_path / "tiny.png", picture(8, 30, seed=7)),
            cut,
            tmp_path / "missing.png",
            write_picture(tmp_path / "flat.png", picture(30, 30, seed=0, flat=True))]


OPTIONS = {
    "plain": ({}, []),
    "tiles and peaks": ({"tiles": 16, "spectrum": True, "segment": 32}, ["--tiles", "16", "--segment", "32"]),
    "region and grain lags": ({"region": (2, 3, 25, 20), "lags": 15}, ["--region", "2,3,25,20", "--lags", "15"]),
}


@pytest.mark.parametrize("case", OPTIONS, ids=list(OPTIONS))
def test_the_rows_are_those_of_the_command_lines_table(cli, images, case):
    options, arguments = OPTIONS[case]
    frame = mottlex.table(images, jobs=2, **options)
    run = cli("-j", "2", "-o", "table.csv", *arguments, *images)
    assert run.status == 1  # some images fail
    assert frame_text(frame, options.get("lags", 64)) == read_csv(run.folder / "table.csv")
    assert len(frame) == 9 and list(frame["file"][3:5]) == [f"{images[3]}/a-first.pgm", f"{images[3]}/b,second.tif"]
    assert list(frame["outcome"]).count("measured") == 5 and frame["outcome"][8] == "no noise"
    assert frame["sd"].dtype == np.float64 and str(frame["width"].dtype) == "Int64"


def test_a_figure_is_the_measurements_double(images):
    frame = mottlex.table(images[:3], tiles=16)
    for row, path in zip(frame.to_dict("records"), images[:3]):
        measured = mottlex.measure(path, tiles=16)
        assert row["sd"] == measured.sd and row["rv1"] == measured.vertical.ratio[0]
        assert row["rh10"] == measured.horizontal.ratio[9]
        assert row["tile_sd_rms"] == measured.tiles.summary.sd_rms
        assert row["grain_v"] == measured.grain_length.vertical.px or np.isnan(row["grain_v"])


def test_workers_glob_and_lists_give_the_same_table(tmp_path, images):
    one = mottlex.table(images, jobs=1, spectrum=True)
    two = mottlex.table(images, jobs=2, spectrum=True)
    assert one.equals(two)
    pngs = sorted(str(p) for p in tmp_path.glob("*.png"))
    assert mottlex.table(str(tmp_path / "*.png")).equals(mottlex.table(pngs))


def test_without_pandas_the_rows_are_dicts(images, monkeypatch):
    expected = mottlex.table(images).to_dict("records")
    monkeypatch.setitem(sys.modules, "pandas", None)
    rows = mottlex.table(images)
    assert isinstance(rows, list) and len(rows) == len(expected)
    for row, wanted in zip(rows, expected):
        assert list(row) == list(wanted)
        for name, value in row.items():
            missing = value is None or (isinstance(value, float) and np.isnan(value))
            assert missing == bool(pandas.isna(wanted[name])), name
            assert missing or value == wanted[name]


def test_an_empty_folder_warns(tmp_path):
    (tmp_path / "empty").mkdir()
    with pytest.warns(UserWarning, match="no images in this folder"):
        assert len(mottlex.table([tmp_path / "empty"])) == 0
