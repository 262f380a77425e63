"""What the Python tests share: the command line they compare with, pictures
made in code and written in every format, and runs of the command line."""

import csv
import io
import os
import pathlib
import subprocess

import numpy as np
import pytest
from PIL import Image

ROOT = pathlib.Path(__file__).resolve().parents[2]
CLI = pathlib.Path(os.environ.get("MOTTLEX_CLI", ROOT / "build" / "mottlex-cli")).resolve()


def picture(height, width, seed, bits=8, blotch=3, flat=False):
    """A noisy picture of `bits` bits: noise smoothed over `blotch` pixels
    (coarse grain, ratios below 1 at small lags) on a gentle slope."""
    generator = np.random.default_rng(seed)
    noise = generator.normal(0, 1, (height + blotch, width + blotch))
    kernel = np.ones(blotch) / blotch
    for axis in (0, 1):
        noise = np.apply_along_axis(lambda line: np.convolve(line, kernel, mode="valid"), axis, noise)
    noise = noise[:height, :width]
    top = 2**bits - 1
    values = top * 0.5 + top * 0.12 * noise / noise.std() + np.linspace(0, top * 0.05, width)
    values = np.full((height, width), top // 3) if flat else values
    return np.clip(np.rint(values), 0, top).astype(np.uint8 if bits <= 8 else np.uint16)


def write_pgm(path, samples, maxval):
    """A binary PGM of `samples` with the given maxval (16-bit samples big-endian)."""
    data = samples.astype(">u2" if maxval > 255 else "u1").tobytes()
    path.write_bytes(f"P5\n{samples.shape[1]} {samples.shape[0]}\n{maxval}\n".encode() + data)


def write_picture(path, samples, maxval=None):
    """`samples` into `path` in the format its ending names: BMP (8-bit, the
    identity palette), PNG, TIFF or PGM, 8 or 16 bits as the array is."""
    path = pathlib.Path(path)
    sixteen = samples.dtype == np.uint16
    if path.suffix == ".pgm":
        write_pgm(path, samples, maxval or (65535 if sixteen else 255))
    else:
        Image.fromarray(samples, "I;16" if sixteen else "L").save(path)
    return path


FORMATS = [("bmp", 8), ("png", 8), ("png", 16), ("tif", 8), ("tif", 16), ("pgm", 8), ("pgm", 16)]


class CliRun:
    """One run of mottlex-cli in its own folder: standard output, exit
    status, and the result file it left."""

    def __init__(self, folder, *arguments):
        self.folder = pathlib.Path(folder)
        done = subprocess.run([str(CLI), *map(str, arguments)], cwd=self.folder, capture_output=True, timeout=300)
        self.status = done.returncode
        self.output = done.stdout.decode()
        self.errors = done.stderr.decode()
        result = self.folder / "resultSD.csv"
        self.result = result.read_bytes() if result.exists() else None

    def line(self, label):
        """The value printed after "label: "."""
        for line in self.output.splitlines():
            if line.startswith(label + ": "):
                return line[len(label) + 2:]
        raise AssertionError(f"no line {label!r} in:\n{self.output}")

    def lines(self, label):
        return [line[len(label) + 2:] for line in self.output.splitlines() if line.startswith(label + ": ")]

    def message(self):
        """The run's outcome: the line after "I am working..." and the notes."""
        lines = [line for line in self.output.splitlines()[1:] if line and ": " not in line]
        return lines[-1] if lines else ""


def read_csv(path):
    return list(csv.reader(io.StringIO(pathlib.Path(path).read_text())))


@pytest.fixture
def cli(tmp_path):
    """Runs mottlex-cli in a fresh folder of its own."""
    count = [0]

    def run(*arguments):
        count[0] += 1
        folder = tmp_path / f"cli-{count[0]}"
        folder.mkdir()
        return CliRun(folder, *arguments)

    return run


def grain_text(grain):
    """A grain length as the command line prints it."""
    if grain is None:
        return "none"
    if not grain.reached:
        return f"> {grain.lags} px"
    text = f"{grain.px:.2f} px"
    return text if np.isnan(grain.um) else f"{text} ({grain.um:.1f} µm)"


def table_text(row, lags=64):
    """A row of mottlex.table as the fields mottlex-cli -o writes for it:
    figures with their decimals, a grain length not reached "> L"."""
    measured = str(row["outcome"]).startswith("measured")
    last_lag = min(lags, min(row["width"], row["height"]) - 1) if measured else 0
    fields = []
    for name, value in row.items():
        if value is None or value is pd_na():
            fields.append("")
        elif isinstance(value, float) and np.isnan(value):
            fields.append(f"> {last_lag}" if name.startswith("grain_") and measured else "")
        elif isinstance(value, float):
            decimals = 2 if name.startswith(("grain_", "period_")) else 5
            fields.append(f"{value:.{decimals}f}")
        else:
            fields.append(str(value))
    return fields


def pd_na():
    import pandas

    return pandas.NA


def frame_text(frame, lags=64):
    """The whole table as mottlex-cli -o's header and fields."""
    return [list(frame.columns)] + [table_text(row, lags) for row in frame.to_dict("records")]
