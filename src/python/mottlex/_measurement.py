"""What mottlex.measure hands back: one image's figures, as numbers and arrays."""

import collections.abc
import dataclasses
import html
import math


_INCHES_PER_METRE = 1 / 0.0254


class Columns(collections.abc.Mapping):
    """A table as equally long numpy arrays by column name: ``t.sd`` or
    ``t["sd"]`` (a mapping of the names, so ``pandas.DataFrame(t)`` and
    ``dict(t)`` work); ``t.rows`` rows."""

    def __init__(self, columns):
        self._columns = dict(columns)

    def __getitem__(self, name):
        return self._columns[name]

    def __getattr__(self, name):
        try:
            return self.__dict__["_columns"][name]
        except KeyError:
            raise AttributeError(name) from None

    def __iter__(self):
        return iter(self._columns)

    def __len__(self):
        return len(self._columns)

    @property
    def rows(self):
        return len(next(iter(self._columns.values()))) if self._columns else 0

    def to_frame(self):
        """The table as a pandas DataFrame."""
        import pandas

        return pandas.DataFrame(self._columns)

    def __repr__(self):
        return f"Columns({', '.join(self._columns)}; {self.rows} rows)"


def resolution_in_dpi(pixels_per_metre):
    """(x, y) dots per inch from pixels per metre; None when the image states none."""
    if not any(pixels_per_metre):
        return None
    return tuple(p / _INCHES_PER_METRE if p > 0 else None for p in pixels_per_metre)


@dataclasses.dataclass(frozen=True)
class Grain:
    """A direction's grain length: where its ratio first reaches sqrt(0.95).

    ``px`` is NaN when the ratio stays below the mark up to lag ``lags``
    (the command line prints "> lags"); ``um`` is NaN without a resolution.
    """

    px: float
    um: float
    lags: int

    @property
    def reached(self):
        return not math.isnan(self.px)

    @classmethod
    def of(cls, values):
        return None if values is None else cls(*values)


@dataclasses.dataclass(frozen=True)
class GrainLength:
    """Both directions' grain lengths; None for an image without noise."""

    vertical: Grain
    horizontal: Grain


@dataclasses.dataclass(frozen=True)
class TileSummary:
    """What the tiles say together (the command line's tile lines)."""

    tiles: int
    mean_of_means: float
    sd_of_means: float       # NaN for a single tile
    sd_rms: float            # graininess-style: the RMS of the tile SDs
    sd_min: float
    sd_max: float
    sd_max_over_min: float   # NaN when the lowest tile SD is 0
    sd_min_tile: int         # the first tile (in reading order) with the lowest SD
    sd_max_tile: int


@dataclasses.dataclass(frozen=True)
class Tiles:
    """The tile map: the tile table (columns row, col, x, y, width, height,
    count, mean, sd, ratio1_v, ratio1_h; one row a tile, in reading order)
    and the summary."""

    tile_width: int
    tile_height: int
    columns: int
    rows: int
    left_out: int      # partial tiles at the right and bottom edges, not measured
    right_over: int    # pixel columns left out at the right
    bottom_over: int   # pixel rows left out at the bottom
    table: Columns
    summary: TileSummary

    @classmethod
    def of(cls, values):
        if values is None:
            return None
        fields = dict(values)
        fields["table"] = Columns(fields["table"])
        fields["summary"] = TileSummary(**fields["summary"])
        return cls(**fields)


class DirectionSpectrum:
    """One direction's noise power spectrum: segment length and count, the
    bins (columns ``k``, ``freq_cpp``, ``freq_cpmm`` (NaN without a
    resolution), ``power``, ``background`` (the continuum the peaks are
    measured against); also as attributes: ``spectrum.power``), ``peaks``,
    the periodic components, strongest first (columns ``bin``,
    ``first_bin``, ``last_bin``, ``freq_cpp``, ``freq_cpmm``, ``period_px``,
    ``period_mm``, ``power``, ``amplitude``, ``excess_db`` (over the
    background), ``variance_share``), and ``rises_at_segment_length``: the
    power rises towards periods as long as the segment (a longer
    ``segment`` resolves them)."""

    def __init__(self, values):
        self.segment = values["segment"]
        self.segments = values["segments"]
        self.rises_at_segment_length = values["rises_at_segment_length"]
        self.bins = Columns(values["bins"])
        for name in self.bins:
            setattr(self, name, self.bins[name])
        self.peaks = Columns(values["peaks"])

    def __repr__(self):
        return f"DirectionSpectrum(segment={self.segment}, segments={self.segments}, peaks={self.peaks.rows})"


@dataclasses.dataclass(frozen=True)
class Spectrum:
    vertical: DirectionSpectrum    # down the columns ("Tate")
    horizontal: DirectionSpectrum  # along the rows ("Yoko")

    @classmethod
    def of(cls, values):
        return None if values is None else cls(*(DirectionSpectrum(v) for v in values))


def _lag_frame(vertical, horizontal, names):
    """The lag table of both directions as a pandas DataFrame indexed by lag."""
    import pandas

    columns = {}
    for suffix, table in (("v", vertical), ("h", horizontal)):
        for name in names:
            columns[f"{name}_{suffix}"] = table[name]
    return pandas.DataFrame(columns, index=pandas.Index(vertical["lag"], name="lag"))


def _number(value, decimals=5):
    return "NA" if value is None or math.isnan(value) else f"{value:.{decimals}f}"


def _html_table(header, rows):
    head = "".join(f"<th>{html.escape(str(h))}</th>" for h in header)
    body = "".join("<tr>" + "".join(f"<td>{html.escape(str(c))}</td>" for c in row) + "</tr>" for row in rows)
    return f"<table><thead><tr>{head}</tr></thead><tbody>{body}</tbody></table>"


class Measurement:
    """One image (or region) measured: the command line's figures as numbers.

    Every figure is the exact value rounded to the nearest double, so
    ``f"{m.sd:.5f}"`` prints what the command line prints. ``vertical`` and
    ``horizontal`` are the lag tables (numpy arrays ``lag``, ``sd``,
    ``ratio``, ``n``); ``result_csv()`` gives the bytes of resultSD.csv.
    """

    def __init__(self, values, region=None):
        self.path = values["path"]
        self.width = values["width"]
        self.height = values["height"]
        self.bits = values["bits"]
        self.max_value = values["max_value"]
        self.pages = values["pages"]
        self.resolution = resolution_in_dpi(values["pixels_per_metre"])
        self.region = region
        self.count = values["count"]
        self.mean = values["mean"]
        self.sd = values["sd"]
        self.noise = values["noise"]
        self.message = values["message"]
        self.vertical = Columns(values["vertical"])
        self.horizontal = Columns(values["horizontal"])
        vertical, horizontal = (Grain.of(g) for g in values["grain"])
        self.grain_length = None if vertical is None else GrainLength(vertical, horizontal)
        self.tiles = Tiles.of(values["tiles"])
        self.spectrum = Spectrum.of(values["spectrum"])
        self._result_csv = values["result_csv"]

    def result_csv(self):
        """The bytes resultSD.csv holds after the command line's run on the same image."""
        return self._result_csv

    def to_frame(self):
        """The lag table as a pandas DataFrame: sd, ratio and n of each direction, by lag."""
        return _lag_frame(self.vertical, self.horizontal, ("sd", "ratio", "n"))

    def to_dict(self):
        """Every figure as plain Python values (lists for the arrays)."""

        def plain(value):
            if isinstance(value, Columns):
                return {name: column.tolist() for name, column in value.items()}
            if dataclasses.is_dataclass(value):
                return {f.name: plain(getattr(value, f.name)) for f in dataclasses.fields(value)}
            if isinstance(value, DirectionSpectrum):
                return {"segment": value.segment, "segments": value.segments, "bins": plain(value.bins),
                        "peaks": plain(value.peaks), "rises_at_segment_length": value.rises_at_segment_length}
            return value

        names = ("path", "width", "height", "bits", "max_value", "pages", "resolution", "region", "count", "mean",
                 "sd", "noise", "message", "vertical", "horizontal", "grain_length", "tiles", "spectrum")
        return {name: plain(getattr(self, name)) for name in names}

    def _grain_text(self, grain):
        if grain is None:
            return "none"
        if not grain.reached:
            return f"> {grain.lags} px"
        text = f"{grain.px:.2f} px"
        return text if math.isnan(grain.um) else f"{text} ({grain.um:.1f} µm)"

    def __repr__(self):
        where = self.path if self.path is not None else "array"
        ratios = ""
        if self.noise and self.vertical.rows:
            ratios = f", R1 v {self.vertical.ratio[0]:.5f} h {self.horizontal.ratio[0]:.5f}"
        return f"<Measurement {where}: {self.width} x {self.height}, {self.bits} bit, sd {self.sd:.5f}{ratios}>"

    def _repr_html_(self):
        grain = self.grain_length
        facts = [("image", self.path if self.path is not None else "array"),
                 ("size", f"{self.width} x {self.height} px, {self.bits} bit"),
                 ("region", "whole image" if self.region is None else ",".join(map(str, self.region))),
                 ("SD", f"{self.sd:.5f} (mean {self.mean:.5f}, n {self.count})"),
                 ("grain length", "none" if grain is None else
                  f"Tate {self._grain_text(grain.vertical)}, Yoko {self._grain_text(grain.horizontal)}")]
        summary = _html_table(("", ""), facts)
        v, h = self.vertical, self.horizontal
        rows = [(v.lag[j], _number(v.sd[j]), _number(v.ratio[j]), _number(h.sd[j]), _number(h.ratio[j]))
                for j in range(v.rows)]
        lags = _html_table(("lag", "SD Tate", "R Tate", "SD Yoko", "R Yoko"), rows)
        return f"<div><strong>{html.escape(self.message)}</strong>{summary}{lags}</div>"
