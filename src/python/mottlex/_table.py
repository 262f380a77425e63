"""mottlex.table: the rows of ``mottlex-cli -o`` for many images, measured on
worker threads; also the inputs and rows the cluster's table shares."""

import glob
import os
import warnings

from . import _arguments, _mottlex
from ._progress import progress_bar


def expand_inputs(paths_or_glob):
    """The images a table measures, as (path, unreadable folder) pairs: a glob
    pattern's files sorted, folders replaced by their images as the command
    line replaces them."""
    if isinstance(paths_or_glob, (str, bytes, os.PathLike)):
        pattern = os.fsdecode(os.fspath(paths_or_glob))
        if glob.has_magic(pattern):
            paths = sorted(glob.glob(pattern))
            if not paths:
                raise FileNotFoundError(f"paths: no file matches {pattern}")
        else:
            paths = [pattern]
    else:
        paths = [_arguments.path_or_array("paths", p) for p in paths_or_glob]
        if not all(isinstance(p, str) for p in paths):
            raise TypeError("paths: file or folder paths, or a glob pattern")
    inputs, empty_folders = _mottlex.expand_inputs(paths)
    for folder in empty_folders:
        warnings.warn(f"{folder}: no images in this folder", stacklevel=3)
    return inputs


def settings(*, region, lags, tiles, spectrum, segment, peak_ratio, peak_neighbours):
    """The keyword arguments every row of a table is measured with, checked."""
    limits = _arguments.LIMITS
    return dict(region=_arguments.region(region),
                lags=_arguments.whole("lags", lags, limits["result_lags"], limits["max_profile_lags"]),
                tiles=_arguments.tiles(tiles), spectrum=bool(spectrum),
                **_arguments.spectrum(segment, peak_ratio, peak_neighbours))


def frame(rows, table_settings):
    """The rows as a pandas DataFrame with the command line's columns (whole
    numbers as Int64, which has room for a missing value), or a list of
    dicts without pandas."""
    columns = _mottlex.table_columns(tiles=table_settings["tiles"] is not None,
                                     spectrum=table_settings["spectrum"])
    names = [name for name, _ in columns]
    try:
        import pandas
    except ImportError:
        return [dict(zip(names, row)) for row in rows]
    table = pandas.DataFrame.from_records(rows, columns=names)
    for name, kind in columns:
        if kind == "integer":
            table[name] = table[name].astype("Int64")
        elif kind == "figure":
            table[name] = table[name].astype("float64")
    return table


def table(paths, *, jobs=None, region=None, lags=64, tiles=None, spectrum=False, segment=256,
          peak_ratio=_arguments.PEAK_RATIO, peak_neighbours=_arguments.PEAK_NEIGHBOURS, progress=False):
    """The table of ``mottlex-cli -o`` for `paths` (files and folders, or a
    glob pattern), one row per image in input order, measured on `jobs`
    threads (all processors by default). An image that cannot be measured is
    a row with its outcome, never a lost row. `lags`: how far grain lengths
    are sought (10..1000); `tiles` adds the tile summary's columns, `spectrum`
    the strongest periodic component of each direction."""
    inputs = expand_inputs(paths)
    table_settings = settings(region=region, lags=lags, tiles=tiles, spectrum=spectrum, segment=segment,
                              peak_ratio=peak_ratio, peak_neighbours=peak_neighbours)
    if jobs is not None:
        jobs = _arguments.whole("jobs", jobs, 1, 256)
    bar = progress_bar(len(inputs), progress)
    if bar is None:
        return frame(_mottlex.table_rows(inputs, jobs=jobs, progress=None, **table_settings), table_settings)
    done = [0]

    def advance(count):
        bar.update(count - done[0])
        done[0] = count

    try:
        rows = _mottlex.table_rows(inputs, jobs=jobs, progress=advance, **table_settings)
    finally:
        bar.close()
    return frame(rows, table_settings)
