"""A progress bar for long tables: tqdm's (a widget in a notebook, a line in
a terminal) when it is installed; nothing otherwise."""

import sys


def _interactive():
    try:
        from IPython import get_ipython
    except ImportError:
        return sys.stderr.isatty()
    return get_ipython() is not None or sys.stderr.isatty()


def progress_bar(total, wanted, unit="image"):
    """A bar with update(n) (n more done) and close(), or None for no bar.
    `wanted`: True, False, or None for a bar only in a terminal or a notebook."""
    if wanted is None:
        wanted = _interactive()
    if not wanted or total == 0:
        return None
    try:
        from tqdm.auto import tqdm
    except ImportError:
        return None
    return tqdm(total=total, unit=unit)
