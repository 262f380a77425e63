"""What mottlex.repeat hands back: repeat scans' noise split into its temporal
part (the scanner's, changing from scan to scan) and its fixed pattern (the
print's, shared by every scan)."""

import dataclasses

import numpy as np

from ._measurement import Columns, Grain, GrainLength, Measurement, _lag_frame


def _grains(values):
    vertical, horizontal = (Grain.of(g) for g in values)
    return None if vertical is None else GrainLength(vertical, horizontal)


@dataclasses.dataclass(frozen=True)
class RepeatMeasurement:
    """The split of two or more scans of one target, exactly as the command
    line's --repeat prints it. SDs and ratios are the nearest doubles of
    their exact values; a fixed-pattern variance below zero is shown as 0
    (``fixed_below_zero``), a ratio to an SD of 0 is NaN (the command line's
    NA). ``vertical`` and ``horizontal`` are the lag tables (numpy arrays
    ``lag``, ``sd_t``, ``ratio_t``, ``sd_f``, ``ratio_f``); ``first`` is the
    first scan measured as on its own."""

    scans: int
    width: int
    height: int
    means: np.ndarray
    mean_spread: float
    largest_pixel_difference: int
    temporal: float
    fixed: float
    total: float
    fixed_below_zero: bool
    vertical: Columns
    horizontal: Columns
    grain_temporal: GrainLength
    grain_fixed: GrainLength
    notes: list           # in English
    note_messages: list   # as the command line prints them
    first: Measurement

    @classmethod
    def of(cls, values, region=None):
        return cls(scans=values["scans"], width=values["width"], height=values["height"],
                   means=np.array(values["means"]), mean_spread=values["mean_spread"],
                   largest_pixel_difference=values["largest_pixel_difference"], temporal=values["temporal"],
                   fixed=values["fixed"], total=values["total"], fixed_below_zero=values["fixed_below_zero"],
                   vertical=Columns(values["vertical"]), horizontal=Columns(values["horizontal"]),
                   grain_temporal=_grains(values["grain_temporal"]), grain_fixed=_grains(values["grain_fixed"]),
                   notes=list(values["english_notes"]), note_messages=list(values["notes"]),
                   first=Measurement(values["first"], region))

    def to_frame(self):
        """The split's lag table as a pandas DataFrame by lag: sd_t, ratio_t, sd_f, ratio_f of each direction."""
        return _lag_frame(self.vertical, self.horizontal, ("sd_t", "ratio_t", "sd_f", "ratio_f"))

    def __repr__(self):
        return (f"<RepeatMeasurement {self.scans} scans, {self.width} x {self.height}: temporal {self.temporal:.5f}, "
                f"fixed {self.fixed:.5f}, total {self.total:.5f}>")
