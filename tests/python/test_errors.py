"""Refusals are exceptions, one class per kind, with the command line's
message (.message) and its English (str(e)); wrong arguments are TypeError
or ValueError naming the argument; hostile arrays end in a clear error."""

import numpy as np
import pytest
from numpy.lib.stride_tricks import as_strided

import mottlex
from conftest import picture, write_picture


def png_cut_short(folder):
    path = write_picture(folder / "cut.png", picture(40, 40, seed=1))
    path.write_bytes(path.read_bytes()[:300])
    return path


def write(folder, name, data):
    path = folder / name
    path.write_bytes(data)
    return path


# A file the command line refuses: the class and outcome the module raises.
FILE_REFUSALS = {
    "missing": (lambda d: d / "missing.png", mottlex.UnreadableFile, "InputNotOpened"),
    "no format": (lambda d: write(d, "scan.png", b"GIF89a" + bytes(100)), mottlex.UnsupportedImage,
                  "NotSupportedImage"),
    "JPEG": (lambda d: write(d, "scan.jpg", b"\xff\xd8\xff\xe0" + bytes(100)), mottlex.UnsupportedImage,
             "LossyJpeg"),
    "colour": (lambda d: (Image_rgb(d / "colour.png")), mottlex.UnsupportedImage, "NotGray"),
    "cut short": (png_cut_short, mottlex.CorruptImage, None),
}


def Image_rgb(path):
    from PIL import Image

    samples = np.stack([picture(20, 20, seed=s) for s in (1, 2, 3)], axis=-1)
    Image.fromarray(samples, "RGB").save(path)
    return path


@pytest.mark.parametrize("case", FILE_REFUSALS, ids=list(FILE_REFUSALS))
def test_a_refused_file_raises_its_class_with_the_command_lines_message(tmp_path, cli, case):
    make, error, outcome = FILE_REFUSALS[case]
    path = make(tmp_path)
    with pytest.raises(error) as raised:
        mottlex.measure(path)
    assert isinstance(raised.value, mottlex.MeasureError)
    if outcome:
        assert raised.value.outcome == outcome
    run = cli(path)
    assert run.status == 1
    assert raised.value.message == run.message()
    assert str(raised.value).isascii() and str(raised.value)


def test_the_english_rendering_comes_from_the_message_table(tmp_path):
    with pytest.raises(mottlex.UnsupportedImage) as raised:
        mottlex.measure(Image_rgb(tmp_path / "colour.png"))
    assert raised.value.message == "Error：グレースケール画像ではありません。"
    assert str(raised.value) == "Error: not a gray-scale image."
    with pytest.raises(mottlex.UnreadableFile) as folder:
        mottlex.measure(tmp_path)
    assert isinstance(folder.value, OSError) and str(folder.value) == "I can not open an input file."


def test_a_small_image_region_or_tile_is_refused_as_the_command_line_refuses_it(tmp_path, cli):
    samples = picture(40, 40, seed=2)
    path = write_picture(tmp_path / "scan.png", samples)
    with pytest.raises(mottlex.TooSmall) as small:
        mottlex.measure(samples[:5, :5])
    assert "11 x 11" in str(small.value) and small.value.message == str(small.value)
    tiny = cli(write_picture(tmp_path / "tiny.png", samples[:5, :5]))
    assert tiny.status == 3 and small.value.message in tiny.errors
    with pytest.raises(mottlex.RegionError) as outside:
        mottlex.measure(path, region=(30, 30, 20, 20))
    assert outside.value.message == cli("--region", "30,30,20,20", path).message()
    assert outside.value.outcome == "RegionOutside" and isinstance(outside.value, ValueError)
    with pytest.raises(mottlex.RegionError):
        mottlex.measure(samples, region=(0, 0, 10, 30))
    with pytest.raises(mottlex.TileError) as tile:
        mottlex.measure(path, tiles=64)
    assert tile.value.message == cli("--tiles", "64", path).message()
    with pytest.raises(mottlex.TileError) as no_resolution:
        mottlex.measure(samples, tiles="1mm")
    assert no_resolution.value.outcome == "TileWithoutResolution"


# Arrays no file could be: the core's reader refuses them with the message
# a file of that size or sample would get.
def huge(columns, rows):
    return as_strided(np.zeros(1, np.uint8), shape=(rows, columns), strides=(0, 0))


HOSTILE_ARRAYS = {
    "wider than 65535": (lambda: huge(65536, 20), mottlex.TooLarge, "WidthTooLarge"),
    "higher than 65535": (lambda: huge(20, 65536), mottlex.TooLarge, "HeightTooLarge"),
    "too many pixels": (lambda: huge(65535, 65535), mottlex.TooLarge, "TooManyPixels"),
    "no rows": (lambda: np.zeros((0, 30), np.uint8), mottlex.TooSmall, "TooSmall"),
    "no columns": (lambda: np.zeros((30, 0), np.uint16), mottlex.TooSmall, "TooSmall"),
    "one row": (lambda: picture(1, 50, seed=3), mottlex.TooSmall, "TooSmall"),
    "a sample above the bits": (lambda: np.full((20, 20), 4096, np.uint16), mottlex.SampleOutOfRange,
                                "SampleAboveBits"),
}


@pytest.mark.parametrize("case", HOSTILE_ARRAYS, ids=list(HOSTILE_ARRAYS))
def test_a_hostile_array_ends_in_a_clear_error(case):
    make, error, outcome = HOSTILE_ARRAYS[case]
    samples = make()
    with pytest.raises(error) as raised:
        mottlex.measure(samples, bits=12 if samples.dtype == np.uint16 else None)
    assert raised.value.outcome == outcome and str(raised.value)


def test_a_sample_above_the_bits_anywhere_is_refused_not_measured():
    samples = picture(50, 60, seed=4, bits=10).astype(np.uint16)
    assert mottlex.measure(samples, bits=10).bits == 10
    samples[49, 59] = 1024
    with pytest.raises(mottlex.SampleOutOfRange) as raised:
        mottlex.measure(samples, bits=10)
    assert raised.value.message == "Error：ビット数の範囲を超えるサンプルがあります。"
    assert mottlex.measure(samples, bits=11).bits == 11


def test_repeat_scans_that_cannot_be_split(tmp_path):
    a = picture(40, 50, seed=5)
    with pytest.raises(mottlex.ScanCountError):
        mottlex.repeat([a])
    with pytest.raises(mottlex.ScansDiffer) as sizes:
        mottlex.repeat([a, a[:30]])
    assert sizes.value.outcome == "DifferentSize" and "50 x 30" in str(sizes.value)
    with pytest.raises(mottlex.ScansDiffer):
        mottlex.repeat([a, a.astype(np.uint16)])
    # A scan that cannot be read raises its own kind, naming the scan.
    with pytest.raises(mottlex.UnreadableFile) as missing:
        mottlex.repeat([a, tmp_path / "gone.png"])
    assert missing.value.message.splitlines() == ["I can not open an input file.",
                                                  "Error：スキャン 2 (gone.png) を測定できません。"]
    assert str(missing.value) == "I can not open an input file. Error: scan 2 (gone.png) cannot be measured."


samples = picture(30, 30, seed=6)

# A wrong argument: the exception and the argument its message starts with.
BAD_ARGUMENTS = {
    "a number for a source": (lambda: mottlex.measure(3.5), TypeError, "source"),
    "floating-point samples": (lambda: mottlex.measure(samples.astype(float)), TypeError, "source"),
    "signed samples": (lambda: mottlex.measure(samples.astype(np.int16)), TypeError, "source"),
    "big-endian samples": (lambda: mottlex.measure(samples.astype(">u2")), TypeError, "source"),
    "a colour array": (lambda: mottlex.measure(np.stack([samples] * 3, -1)), ValueError, "source"),
    "a row": (lambda: mottlex.measure(samples[0]), ValueError, "source"),
    "nine bits of a byte": (lambda: mottlex.measure(samples, bits=9), ValueError, "bits"),
    "bits of a file": (lambda: mottlex.measure("scan.png", bits=12), ValueError, "bits"),
    "no lags": (lambda: mottlex.measure(samples, lags=0), ValueError, "lags"),
    "lags as text": (lambda: mottlex.measure(samples, lags="10"), TypeError, "lags"),
    "a short segment": (lambda: mottlex.measure(samples, spectrum=True, segment=8), ValueError, "segment"),
    "a peak ratio of 1": (lambda: mottlex.measure(samples, spectrum=True, peak_ratio=1), ValueError, "peak_ratio"),
    "few neighbours": (lambda: mottlex.measure(samples, peak_neighbours=1), ValueError, "peak_neighbours"),
    "a region of three": (lambda: mottlex.measure(samples, region=(1, 2, 3)), TypeError, "region"),
    "a negative region": (lambda: mottlex.measure(samples, region=(-1, 0, 20, 20)), ValueError, "region[0]"),
    "a tile in words": (lambda: mottlex.measure(samples, tiles="big"), ValueError, "tiles"),
    "a tile of a pixel": (lambda: mottlex.measure(samples, tiles=1), ValueError, "tiles"),
    "a negative resolution": (lambda: mottlex.measure(samples, resolution=-300), ValueError, "resolution"),
    "one path for scans": (lambda: mottlex.repeat("scan.png"), TypeError, "scans"),
    "a scan of floats": (lambda: mottlex.repeat([samples, samples * 1.0]), TypeError, "scans[1]"),
    "no workers": (lambda: mottlex.table([], jobs=0), ValueError, "jobs"),
    "grain lags below 10": (lambda: mottlex.table([], lags=5), ValueError, "lags"),
    "a pattern matching nothing": (lambda: mottlex.table("/nonexistent/*.png"), FileNotFoundError, "paths"),
}


@pytest.mark.parametrize("case", BAD_ARGUMENTS, ids=list(BAD_ARGUMENTS))
def test_a_wrong_argument_is_named(case):
    call, error, argument = BAD_ARGUMENTS[case]
    with pytest.raises(error) as raised:
        call()
    assert str(raised.value).startswith(argument + ":"), str(raised.value)
    assert not isinstance(raised.value, mottlex.MeasureError)
