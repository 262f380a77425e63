"""The exceptions a measurement raises.

Every refusal of the core is a ``MeasureError``, of the subclass for its
kind. ``e.message`` is the tool's own message (the text its log and command
line give, often Japanese), ``str(e)`` the same in English, and ``e.outcome``
names the core's outcome (``"NotGray"``, ``"RegionOutside"``, ...).
"""


class MeasureError(Exception):
    """A measurement the core refused; nothing was measured."""

    def __init__(self, english, *, message=None, outcome=None):
        super().__init__(english)
        self.message = english if message is None else message
        self.outcome = outcome


class UnreadableFile(MeasureError, OSError):
    """The path names no readable regular file."""


class UnsupportedImage(MeasureError):
    """A file in no format or form the tool measures (JPEG, colour, floating point, ...)."""


class CorruptImage(MeasureError):
    """A file whose data is cut short or broken."""


class TooLarge(MeasureError):
    """An image beyond the sizes the tool reads (65535 pixels a side, 2^31 - 1 in all)."""


class TooSmall(MeasureError):
    """An image (or region) under 11 x 11 pixels: some lag window holds fewer than two values."""


class SampleOutOfRange(MeasureError, ValueError):
    """An array sample above 2^bits - 1 for the bits the array was given."""


class RegionError(MeasureError, ValueError):
    """The region sticks out of the image, or is smaller than 11 x 11."""


class TileError(MeasureError, ValueError):
    """A tile size the image cannot take."""


class ScanCountError(MeasureError, ValueError):
    """Repeat scans: fewer than two, or more than 64."""


class ScansDiffer(MeasureError):
    """Repeat scans of different sizes, bit depths or row orders."""
