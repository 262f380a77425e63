"""Tables over many machines: each file measured as one task on the workers
of a Dask cluster (the files on storage every worker sees), the rows those of
``mottlex-cli -o`` in input order.

    from distributed import Client
    import mottlex.dask
    client = Client("tcp://scheduler:8786")
    rows = mottlex.dask.table("/shared/scans/*.png", client)

Tasks are pure: a worker that dies takes no row with it, the scheduler runs
its tasks again elsewhere.
"""

from . import _arguments, _mottlex
from ._progress import progress_bar
from ._table import expand_inputs, frame, settings


def measure_row(path, unreadable_folder, **table_settings):
    """One image's row, measured on the worker that runs the task."""
    return _mottlex.table_row(path, unreadable_folder, **table_settings)


def table(paths_or_glob, client=None, *, region=None, lags=64, tiles=None, spectrum=False, segment=256,
          peak_ratio=_arguments.PEAK_RATIO, peak_neighbours=_arguments.PEAK_NEIGHBOURS, progress=None):
    """The same table as mottlex.table, one task per file on `client`'s
    cluster (the current client by default). A progress bar shows in a
    terminal or a notebook (`progress`: True, False, or None for that)."""
    from distributed import as_completed, get_client

    if client is None:
        client = get_client()
    inputs = expand_inputs(paths_or_glob)
    table_settings = settings(region=region, lags=lags, tiles=tiles, spectrum=spectrum, segment=segment,
                              peak_ratio=peak_ratio, peak_neighbours=peak_neighbours)
    futures = client.map(measure_row, [path for path, _ in inputs], [unreadable for _, unreadable in inputs],
                         pure=True, **table_settings)
    bar = progress_bar(len(futures), progress, unit="file")
    if bar is not None:
        try:
            for _ in as_completed(futures):
                bar.update(1)
        finally:
            bar.close()
    return frame(client.gather(futures), table_settings)
