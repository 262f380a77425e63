// A failed write to standard output (a full disk, /dev/full) must not pass
// for success: checked once the last line is out, reported once.
#pragma once

namespace mottlex {

// Says on standard error that standard output failed with `error` (0:
// unknown), unless that was said already.
void ReportStandardOutputFailure(int error);

// Flushes standard output; false when any write to it failed (reported as
// above).
bool FlushStandardOutput();

}  // namespace mottlex
