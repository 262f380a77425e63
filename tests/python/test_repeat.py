"""mottlex.repeat against mottlex-cli --repeat on the same scans: the split's
lines, its profile file, the first scan's result file; arrays as files."""

import math

import numpy as np
import pytest

import mottlex
from conftest import grain_text, picture, read_csv, write_picture


def scans(count, seed, bits=16, temporal=0.02):
    """Repeat scans of one print: a shared coarse pattern and fresh fine
    noise in every scan."""
    top = 2**bits - 1
    pattern = picture(90, 110, seed=seed, bits=bits, blotch=6)
    generator = np.random.default_rng(seed + 1)
    return [np.clip(np.rint(pattern + generator.normal(0, top * temporal, pattern.shape)), 0, top).astype(pattern.dtype)
            for _ in range(count)]


def text(value):
    return "NA" if math.isnan(value) else f"{value:.5f}"


@pytest.mark.parametrize("count, bits", [(2, 16), (3, 8)])
def test_the_split_matches_the_command_line(tmp_path, cli, count, bits):
    arrays = scans(count, seed=20 + count, bits=bits)
    paths = [write_picture(tmp_path / f"scan-{k}.png", a) for k, a in enumerate(arrays)]
    split = mottlex.repeat(paths, lags=20)
    run = cli("--repeat", "--profile", "split.csv", "--lags", "20", *paths)
    assert run.status == 0, run.output + run.errors
    assert run.line("Scans") == str(count) == str(split.scans)
    assert run.lines("Mean - Scan 1")[0] == f"{split.means[0]:.5f}"
    assert run.line("Mean difference (largest)") == f"{split.mean_spread:.5f}"
    assert run.line("Pixel difference (largest)") == str(split.largest_pixel_difference)
    assert run.line("Temporal SD") == text(split.temporal)
    assert run.line("Fixed-pattern SD") == text(split.fixed)
    assert run.line("Total SD") == text(split.total)
    for label, grain in (("Temporal Vert.", split.grain_temporal.vertical),
                         ("Temporal Hori.", split.grain_temporal.horizontal),
                         ("Fixed Vert.", split.grain_fixed.vertical), ("Fixed Hori.", split.grain_fixed.horizontal)):
        assert run.line(f"Grain length - {label}") == grain_text(grain)
    rows = read_csv(run.folder / "split.csv")
    assert rows[0] == ["lag", "sd_t_v", "ratio_t_v", "sd_f_v", "ratio_f_v", "sd_t_h", "ratio_t_h", "sd_f_h",
                       "ratio_f_h"]
    v, h = split.vertical, split.horizontal
    assert len(rows) == 21 and v.rows == 20
    for j, row in enumerate(rows[1:]):
        assert row == [str(v.lag[j]), *(text(t[name][j]) for t in (v, h)
                                        for name in ("sd_t", "ratio_t", "sd_f", "ratio_f"))]
    assert split.first.result_csv() == run.result
    assert split.notes == [] and split.total == pytest.approx(math.hypot(split.temporal, split.fixed))
    # The same scans as arrays: the same split.
    from_arrays = mottlex.repeat(arrays, lags=20)
    assert from_arrays.temporal == split.temporal and from_arrays.fixed == split.fixed
    assert np.array_equal(from_arrays.vertical.ratio_f, split.vertical.ratio_f, equal_nan=True)


def test_notes_come_in_english_and_as_the_command_line_prints_them(tmp_path, cli):
    scan = scans(1, seed=30)[0]
    split = mottlex.repeat([scan, scan])
    assert split.temporal == 0 and math.isnan(split.vertical.ratio_t[0])
    assert split.notes[0].startswith("Note: the scans do not differ")
    path = write_picture(tmp_path / "scan.png", scan)
    assert split.note_messages[0] in cli("--repeat", path, path).output.splitlines()


def test_a_region_of_each_scan(tmp_path):
    arrays = scans(2, seed=40)
    region = (10, 5, 60, 50)
    split = mottlex.repeat(arrays, region=region)
    cut = mottlex.repeat([a[5:55, 10:70] for a in arrays])
    assert (split.width, split.height) == (60, 50)
    assert split.temporal == cut.temporal and split.fixed == cut.fixed
    assert split.first.result_csv() == cut.first.result_csv()
