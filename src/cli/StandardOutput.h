// A failed write to standard output (a full disk, /dev/full) must not pass
// for success: its reason is noted when it happens, and the failure is
// checked once the last line is out and reported once.
#pragma once

namespace mottlex {

// Sends std::cout through stdout by a buffer that notes the reason of the
// first failed write; called once, before anything is printed.
void WatchStandardOutput();

// Says on standard error that standard output failed with `error` (0: the
// reason noted, if any), unless that was said already.
void ReportStandardOutputFailure(int error);

// Flushes standard output; false when any write to it failed (reported as
// above).
bool FlushStandardOutput();

}  // namespace mottlex
