// A failed write to standard output (a full disk, /dev/full) must not pass
// for success: checked once the last line is out.
#pragma once

namespace mottlex {

// Flushes standard output; false, with a message on standard error, when
// any write to it failed.
bool FlushStandardOutput();

}  // namespace mottlex
