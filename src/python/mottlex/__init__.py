"""Mottlex from Python: the noise of gray-scale scans, measured by the same
exact core as the command line and the window, digit for digit.

    import mottlex
    m = mottlex.measure("scan.png")          # or a 2-D uint8/uint16 numpy array
    m.sd, m.vertical.ratio, m.grain_length
    mottlex.table("scans/*.png")             # the rows of mottlex-cli -o
    mottlex.repeat(["a.png", "b.png"])       # temporal and fixed-pattern noise

Tables on a Dask cluster: mottlex.dask.table. The exceptions: mottlex.errors.
"""

import importlib

from . import _arguments, _mottlex
from ._measurement import Measurement
from ._repeat import RepeatMeasurement
from ._table import table
from .errors import (CorruptImage, MeasureError, RegionError, SampleOutOfRange, ScanCountError, ScansDiffer,
                     TileError, TooLarge, TooSmall, UnreadableFile, UnsupportedImage)

__version__ = _mottlex.__version__

__all__ = ["measure", "repeat", "table", "Measurement", "RepeatMeasurement", "MeasureError", "UnreadableFile",
           "UnsupportedImage", "CorruptImage", "TooLarge", "TooSmall", "SampleOutOfRange", "RegionError",
           "TileError", "ScanCountError", "ScansDiffer"]

_LIMITS = _arguments.LIMITS


def measure(source, *, region=None, lags=10, tiles=None, spectrum=False, segment=256,
            peak_ratio=_arguments.PEAK_RATIO, peak_neighbours=_arguments.PEAK_NEIGHBOURS, bits=None,
            resolution=None, threads=None):
    """Measures one image as the command line does.

    `source`: a path (str or os.PathLike; any format the command line reads)
    or a 2-D numpy array of uint8 or uint16 samples, read in place whatever
    its strides (slices, Fortran order, flipped views). An array's samples
    use 8 or 16 bits unless `bits` says fewer (10, 12, 14 for a camera's raw
    samples: a sample above 2^bits - 1 raises SampleOutOfRange); its
    `resolution` in dots per inch (one number, or x and y) may be given.
    `region`: (x, y, width, height) from the top-left corner. `lags`: the lag
    table's length (1..1000; grain lengths are sought to lag 64 whatever it
    is). `tiles`: a tile side (16, "16px" or "1.27mm") for the tile map.
    `spectrum`: also the noise power spectra, with `segment`, `peak_ratio`
    and `peak_neighbours` as the command line's options. `threads`: the most
    threads the image is measured on (1..256; None: MOTTLEX_THREADS, else
    every processor); the numbers are the same on any number.

    Raises a MeasureError subclass when the image is refused; nothing is
    written anywhere.
    """
    values = _mottlex.measure(_arguments.path_or_array("source", source), region=_arguments.region(region),
                              lags=_arguments.whole("lags", lags, 1, _LIMITS["max_profile_lags"]),
                              tiles=_arguments.tiles(tiles), spectrum=bool(spectrum),
                              **_arguments.spectrum(segment, peak_ratio, peak_neighbours),
                              bits=_arguments.bits(bits), pixels_per_metre=_arguments.resolution(resolution),
                              threads=_arguments.threads(threads))
    return Measurement(values, _arguments.region(region))


def repeat(scans, *, region=None, lags=64, bits=None, threads=None):
    """Splits the noise of two to 64 repeat scans of one target (paths or
    arrays of one size and bit depth) into its temporal part and its fixed
    pattern, as ``mottlex-cli --repeat`` does; `lags`: the split's lags
    (1..1000); `threads`: as for measure (1 reads and measures every scan on
    one thread)."""
    if isinstance(scans, (str, bytes)) or not hasattr(scans, "__len__"):
        raise TypeError("scans: a list of paths or arrays")
    values = _mottlex.repeat([_arguments.path_or_array(f"scans[{k}]", s) for k, s in enumerate(scans)],
                             region=_arguments.region(region),
                             lags=_arguments.whole("lags", lags, 1, _LIMITS["max_profile_lags"]),
                             bits=_arguments.bits(bits), threads=_arguments.threads(threads))
    return RepeatMeasurement.of(values, _arguments.region(region))


def __getattr__(name):
    # mottlex.dask imports Dask only when it is used.
    if name == "dask":
        return importlib.import_module(".dask", __name__)
    raise AttributeError(f"module 'mottlex' has no attribute {name!r}")
