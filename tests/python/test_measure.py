"""mottlex.measure against the command line on the same pictures: every
printed figure, the result file byte for byte, arrays of every layout
against the same picture as a file."""

import json
import math

import numpy as np
import pytest

import mottlex
from conftest import FORMATS, grain_text, picture, read_csv, write_picture


def expect_result_file_figures(measurement, result):
    """Every figure of resultSD.csv is the measurement's double printed with five decimals."""
    lines = result.decode().split("\r\n")
    assert lines[0] == f"0,{measurement.sd:.5f},1.000,{measurement.count}"
    if not measurement.noise:
        assert lines[1:] == [""]
        return
    for title, lags, at in (("Tate", measurement.vertical, 1), ("Yoko", measurement.horizontal, 12)):
        assert lines[at] == title
        for j in range(10):
            assert lines[at + 1 + j] == f"{lags.lag[j]},{lags.sd[j]:.5f},{lags.ratio[j]:.5f},{lags.n[j]}"


@pytest.mark.parametrize("ending, bits", FORMATS, ids=[f"{e}{b}" for e, b in FORMATS])
def test_every_figure_matches_the_command_line(tmp_path, cli, ending, bits):
    samples = picture(83, 97, seed=bits, bits=bits)
    path = write_picture(tmp_path / f"scan.{ending}", samples)
    measurement = mottlex.measure(path)
    run = cli("--profile", "profile.csv", path)
    assert run.status == 0, run.output + run.errors
    assert measurement.result_csv() == run.result
    expect_result_file_figures(measurement, run.result)
    assert (measurement.width, measurement.height, measurement.bits) == (97, 83, bits)
    assert run.line("Image Size X") == "97" and run.line("Image Size Y") == "83"
    assert run.line("Grain length - Vert.") == grain_text(measurement.grain_length.vertical)
    assert run.line("Grain length - Hori.") == grain_text(measurement.grain_length.horizontal)
    assert measurement.mean == pytest.approx(samples.mean(), rel=1e-15)
    # The same picture as an array: the same numbers, exactly.
    from_array = mottlex.measure(samples)
    assert from_array.result_csv() == measurement.result_csv()
    assert from_array.sd == measurement.sd and from_array.mean == measurement.mean
    assert from_array.path is None and measurement.path == str(path)


def test_the_profile_file_and_longer_lags(tmp_path, cli):
    samples = picture(120, 140, seed=3, blotch=5)
    path = write_picture(tmp_path / "scan.png", samples)
    measurement = mottlex.measure(path, lags=40)
    rows = read_csv(cli("--profile", "profile.csv", "--lags", "40", path).folder / "profile.csv")
    assert rows[0] == ["lag", "sd_v", "ratio_v", "n_v", "sd_h", "ratio_h", "n_h"]
    v, h = measurement.vertical, measurement.horizontal
    assert len(rows) == 41 and v.rows == 40
    for j, row in enumerate(rows[1:]):
        assert row == [str(v.lag[j]), f"{v.sd[j]:.5f}", f"{v.ratio[j]:.5f}", str(v.n[j]),
                       f"{h.sd[j]:.5f}", f"{h.ratio[j]:.5f}", str(h.n[j])]


def test_a_grain_beyond_the_lags_asked_for_is_sought_to_lag_64(tmp_path, cli):
    samples = picture(150, 150, seed=4, blotch=24)
    path = write_picture(tmp_path / "coarse.png", samples)
    measurement = mottlex.measure(path)
    run = cli("--profile", "profile.csv", path)
    assert measurement.vertical.rows == 10
    assert measurement.grain_length.vertical.px > 10
    assert run.line("Grain length - Vert.") == grain_text(measurement.grain_length.vertical)
    assert run.line("Grain length - Hori.") == grain_text(measurement.grain_length.horizontal)


# Arrays of every layout against the same picture, contiguous.
LAYOUTS = {
    "fortran": lambda a: np.asfortranarray(a),
    "flipped": lambda a: np.ascontiguousarray(a[::-1, ::-1])[::-1, ::-1],
    "slice": lambda a: np.pad(a, ((3, 5), (7, 2)))[3:-5, 7:-2],
    "every second column": lambda a: np.repeat(a, 2, axis=1)[:, ::2],
    "transposed": lambda a: np.ascontiguousarray(a.T).T,
    "read-only": lambda a: np.frombuffer(a.tobytes(), a.dtype).reshape(a.shape),
    "unaligned": lambda a: np.frombuffer(b"\0" + a.tobytes(), a.dtype, offset=1).reshape(a.shape),
}


@pytest.mark.parametrize("layout", LAYOUTS, ids=list(LAYOUTS))
@pytest.mark.parametrize("bits", [8, 16])
def test_arrays_are_read_in_place_whatever_their_strides(layout, bits):
    samples = picture(64, 90, seed=5, bits=bits)
    arranged = LAYOUTS[layout](samples)
    assert np.array_equal(arranged, samples)
    assert arranged.flags.c_contiguous == (layout in ("read-only", "unaligned"))
    expected = mottlex.measure(np.ascontiguousarray(samples), tiles=8, spectrum=True, segment=16)
    measured = mottlex.measure(arranged, tiles=8, spectrum=True, segment=16)
    assert measured.result_csv() == expected.result_csv()
    for name in expected.tiles.table:
        assert np.array_equal(measured.tiles.table[name], expected.tiles.table[name], equal_nan=True)
    assert np.array_equal(measured.spectrum.vertical.power, expected.spectrum.vertical.power)


def test_a_region_of_a_file_is_the_slice_of_its_array(tmp_path, cli):
    samples = picture(100, 120, seed=6, bits=16)
    path = write_picture(tmp_path / "scan.tif", samples)
    region = (7, 11, 60, 45)
    measured = mottlex.measure(path, region=region)
    run = cli("--region", "7,11,60,45", path)
    assert measured.result_csv() == run.result
    assert (measured.width, measured.height, measured.region) == (60, 45, region)
    sliced = mottlex.measure(samples[11:56, 7:67])
    assert sliced.result_csv() == measured.result_csv() and sliced.sd == measured.sd
    assert mottlex.measure(samples, region=region).result_csv() == measured.result_csv()


def test_fewer_bits_of_an_array_are_those_of_a_pgm_with_that_maxval(tmp_path, cli):
    samples = picture(70, 80, seed=7, bits=12)
    path = write_picture(tmp_path / "twelve.pgm", samples, maxval=4095)
    measured = mottlex.measure(samples, bits=12)
    assert measured.bits == 12 and measured.max_value == 4095
    assert measured.result_csv() == cli(path).result == mottlex.measure(path).result_csv()
    assert mottlex.measure(samples).bits == 16


def test_an_image_without_noise(tmp_path, cli):
    samples = picture(30, 40, seed=0, flat=True)
    measured = mottlex.measure(samples)
    run = cli(write_picture(tmp_path / "flat.png", samples))
    assert measured.result_csv() == run.result and "This image has no noise." in run.output.splitlines()
    assert not measured.noise and measured.sd == 0 and measured.grain_length is None
    assert np.isnan(measured.vertical.ratio).all() and (measured.vertical.sd == 0).all()


def test_tiles_match_the_tile_table_and_summary(tmp_path, cli):
    samples = picture(100, 130, seed=8)
    path = write_picture(tmp_path / "scan.bmp", samples)
    tiles = mottlex.measure(path, tiles=16).tiles
    run = cli("--tiles", "16", "--tile-table", "tiles.csv", path)
    rows = read_csv(run.folder / "tiles.csv")
    assert rows[0] == ["row", "col", "x", "y", "width", "height", "count", "mean", "sd", "ratio1_v", "ratio1_h"]
    assert (tiles.columns, tiles.rows, tiles.tile_width, tiles.left_out) == (8, 6, 16, 8 + 6 + 1)
    assert len(rows) - 1 == tiles.table.rows == 48

    def text(value):
        return "" if math.isnan(value) else f"{value:.5f}"

    table = tiles.table
    for i, row in enumerate(rows[1:]):
        assert row == [*(str(table[name][i]) for name in ("row", "col", "x", "y", "width", "height", "count")),
                       *(text(table[name][i]) for name in ("mean", "sd", "ratio1_v", "ratio1_h"))]
    summary = tiles.summary
    assert run.line("Tile mean - mean") == f"{summary.mean_of_means:.5f}"
    assert run.line("Tile mean - SD") == f"{summary.sd_of_means:.5f}"
    assert run.line("Tile SD - RMS") == f"{summary.sd_rms:.5f}"
    assert run.line("Tile SD - lowest").startswith(f"{summary.sd_min:.5f} (row {summary.sd_min_tile // 8},")
    assert run.line("Tile SD - highest").startswith(f"{summary.sd_max:.5f} (row {summary.sd_max_tile // 8},")
    assert run.line("Tile SD - highest / lowest") == f"{summary.sd_max_over_min:.5f}"


def banded(height, width, seed):
    """Noise with a band every 8 rows and a stripe every 4 columns."""
    samples = picture(height, width, seed=seed).astype(float)
    samples += 30 * np.sin(2 * np.pi * np.arange(height) / 8)[:, None] + 20 * np.cos(2 * np.pi * np.arange(width) / 4)
    return np.clip(np.rint(samples), 0, 255).astype(np.uint8)


def test_the_spectrum_matches_the_spectrum_file_and_peaks(tmp_path, cli):
    samples = banded(256, 200, seed=9)
    path = write_picture(tmp_path / "banded.png", samples)
    measured = mottlex.measure(path, spectrum=True, segment=64)
    run = cli("--spectrum", "spectrum.csv", "--segment", "64", path)
    rows = read_csv(run.folder / "spectrum.csv")
    assert rows[0] == ["direction", "k", "freq_cpp", "freq_cpmm", "power"]
    expected = []
    for name, direction in (("v", measured.spectrum.vertical), ("h", measured.spectrum.horizontal)):
        assert direction.segment == 64
        for k, freq, per_mm, power in zip(direction.k, direction.freq_cpp, direction.freq_cpmm, direction.power):
            expected.append([name, str(k), f"{freq:.10g}", "" if math.isnan(per_mm) else f"{per_mm:.10g}",
                             f"{power:.10g}"])
    assert rows[1:] == expected
    for label, direction in (("Vert.", measured.spectrum.vertical), ("Hori.", measured.spectrum.horizontal)):
        assert run.line(f"Spectrum - {label}") == f"segment 64 px, {direction.segments} segments"
        printed = run.lines(f"Periodic - {label}")
        peaks = direction.peaks
        assert len(printed) == peaks.rows > 0
        for j, line in enumerate(printed):
            assert line.startswith(f"{peaks.freq_cpp[j]:.5f} c/px, period {peaks.period_px[j]:.2f} px, amplitude ")
            assert line.endswith(f", +{peaks.excess_db[j]:.1f} dB over the background, "
                                 f"{100 * peaks.variance_share[j]:.1f} % of the variance")
        assert (direction.background[2:] > 0).all()
    assert measured.spectrum.vertical.peaks.period_px[0] == pytest.approx(8)
    assert measured.spectrum.horizontal.peaks.period_px[0] == pytest.approx(4)


def test_a_resolution_names_micrometres_and_millimetres(tmp_path, cli):
    samples = picture(80, 80, seed=10)
    with_resolution = mottlex.measure(samples, resolution=600, tiles="1mm", spectrum=True, segment=16)
    assert with_resolution.resolution == pytest.approx((600, 600))
    grain = with_resolution.grain_length.vertical
    assert grain.um == pytest.approx(grain.px * 25400 / 600)
    assert with_resolution.tiles.tile_width == round(600 / 25.4)
    assert not np.isnan(with_resolution.spectrum.vertical.freq_cpmm[1:]).any()
    plain = mottlex.measure(samples)
    assert plain.resolution is None and math.isnan(plain.grain_length.vertical.um)


def test_the_frame_the_dict_and_the_notebook_view():
    samples = picture(60, 70, seed=11)
    measured = mottlex.measure(samples, lags=12, tiles=10, spectrum=True, segment=16)
    frame = measured.to_frame()
    assert list(frame.columns) == ["sd_v", "ratio_v", "n_v", "sd_h", "ratio_h", "n_h"]
    assert list(frame.index) == list(range(1, 13)) and frame.index.name == "lag"
    assert (frame["ratio_h"].to_numpy() == measured.horizontal.ratio).all()
    plain = json.loads(json.dumps(measured.to_dict()))
    assert plain["sd"] == measured.sd and plain["vertical"]["ratio"] == measured.vertical.ratio.tolist()
    assert plain["tiles"]["summary"]["tiles"] == 42
    assert plain["spectrum"]["horizontal"]["segment"] == 16
    view = measured._repr_html_()
    assert f"{measured.sd:.5f}" in view and view.count("<tr>") == 5 + 1 + 1 + 12
    assert f"{measured.vertical.ratio[11]:.5f}" in view
