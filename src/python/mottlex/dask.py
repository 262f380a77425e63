"""Tables over many machines: each file measured as one task on the workers
of a Dask cluster (the files on storage every worker sees), the rows those of
``mottlex-cli -o`` in input order.

    from distributed import Client
    import mottlex.dask
    client = Client("tcp://scheduler:8786")
    rows = mottlex.dask.table("/shared/scans/*.png", client)

Tasks are pure: a worker that dies takes no row with it, the scheduler runs
its tasks again elsewhere. A task costs the cluster a few milliseconds of its
own; where files measure in about as little (small scans), ``files_per_task``
hands each task several consecutive files.
"""

from . import _arguments, _mottlex
from ._progress import progress_bar
from ._table import expand_inputs, frame, settings


def measure_rows(inputs, **table_settings):
    """The rows of consecutive images, measured on the worker that runs the
    task, in their order."""
    return [_mottlex.table_row(path, unreadable_folder, **table_settings) for path, unreadable_folder in inputs]


def _batches(inputs, files_per_task):
    if isinstance(files_per_task, bool) or not isinstance(files_per_task, int) or files_per_task < 1:
        raise ValueError(f"files_per_task must be a whole number of at least 1, not {files_per_task!r}")
    return [inputs[first:first + files_per_task] for first in range(0, len(inputs), files_per_task)]


def table(paths_or_glob, client=None, *, region=None, lags=64, tiles=None, spectrum=False, segment=256,
          peak_ratio=_arguments.PEAK_RATIO, peak_neighbours=_arguments.PEAK_NEIGHBOURS, progress=None,
          files_per_task=1):
    """The same table as mottlex.table, one task per file (or per
    `files_per_task` consecutive files) on `client`'s cluster (the current
    client by default). A progress bar shows in a terminal or a notebook
    (`progress`: True, False, or None for that)."""
    from distributed import as_completed, get_client

    if client is None:
        client = get_client()
    inputs = expand_inputs(paths_or_glob)
    table_settings = settings(region=region, lags=lags, tiles=tiles, spectrum=spectrum, segment=segment,
                              peak_ratio=peak_ratio, peak_neighbours=peak_neighbours)
    batches = _batches(list(inputs), files_per_task)
    futures = client.map(measure_rows, batches, pure=True, **table_settings)
    sizes = {future.key: len(batch) for future, batch in zip(futures, batches)}
    bar = progress_bar(len(inputs), progress, unit="file")
    if bar is not None:
        try:
            for future in as_completed(futures):
                bar.update(sizes[future.key])
        finally:
            bar.close()
    return frame([row for rows in client.gather(futures) for row in rows], table_settings)
