"""Checks of the module's arguments, against the command line's own limits."""

import numbers
import os

from . import _mottlex

LIMITS = _mottlex.LIMITS
# The spectrum's peak settings when none are given: the command line's.
PEAK_RATIO = LIMITS["default_peak_ratio"]
PEAK_NEIGHBOURS = LIMITS["default_peak_neighbours"]


def whole(name, value, lowest, highest):
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{name}: a whole number, not {type(value).__name__}")
    if not lowest <= value <= highest:
        raise ValueError(f"{name}: {value} is not within {lowest}..{highest}")
    return int(value)


def threads(value):
    """None (MOTTLEX_THREADS, else every processor) or a cap on the threads."""
    return None if value is None else whole("threads", value, 1, LIMITS["max_threads"])


def path_or_array(name, value):
    """A path as str (os.PathLike and bytes paths converted); anything else
    is handed on as an array and checked by the core's reader."""
    if isinstance(value, (str, bytes, os.PathLike)):
        return os.fsdecode(os.fspath(value))
    return value


def region(value):
    if value is None:
        return None
    if isinstance(value, str) or len(value) != 4:
        raise TypeError("region: (x, y, width, height) in whole pixels")
    x, y, width, height = (whole(f"region[{i}]", v, 0, 2**31 - 1) for i, v in enumerate(value))
    return (x, y, width, height)


def tiles(value):
    """A tile side: whole pixels (16), or "16px" / "1.27mm" as the command line takes it."""
    if value is None:
        return None
    if isinstance(value, str):
        return value
    return str(whole("tiles", value, 2, 65535))


def bits(value):
    return None if value is None else whole("bits", value, 1, 16)


def resolution(value):
    """Dots per inch (one number, or x and y) as pixels per metre."""
    if value is None:
        return None
    both = (value, value) if isinstance(value, numbers.Real) else tuple(value)
    if len(both) != 2 or not all(isinstance(v, numbers.Real) and v > 0 for v in both):
        raise ValueError("resolution: dots per inch, a positive number or (x, y)")
    return tuple(float(v) / 0.0254 for v in both)


def spectrum(segment, peak_ratio, peak_neighbours):
    segment = whole("segment", segment, LIMITS["min_segment"], LIMITS["max_segment"])
    if isinstance(peak_ratio, bool) or not isinstance(peak_ratio, numbers.Real):
        raise TypeError(f"peak_ratio: a number, not {type(peak_ratio).__name__}")
    if not LIMITS["min_peak_ratio"] < peak_ratio <= LIMITS["max_peak_ratio"]:
        raise ValueError(f"peak_ratio: {peak_ratio} is not above {LIMITS['min_peak_ratio']:g} "
                         f"and at most {LIMITS['max_peak_ratio']:g}")
    neighbours = whole("peak_neighbours", peak_neighbours, LIMITS["min_peak_neighbours"],
                       LIMITS["max_peak_neighbours"])
    return dict(segment=segment, peak_ratio=float(peak_ratio), peak_neighbours=neighbours)
