/*
 * Each call copies its arguments into the posted closure, since the caller's text may be gone when
 * it runs; this object and the window's reporter must outlive the closures posted.
 */
#include "PostingReporter.h"

namespace mottlex {

void TPostingReporter::AddLogLine(const std::string& text) {
  work_.Post([this, text] { window_.AddLogLine(text); });
}

void TPostingReporter::SetRunCaption(const std::string& text) {
  work_.Post([this, text] { window_.SetRunCaption(text); });
}

void TPostingReporter::ShowImageSize(std::int32_t width, std::int32_t height) {
  work_.Post([this, width, height] { window_.ShowImageSize(width, height); });
}

void TPostingReporter::ShowResult(TResultSlot slot, const std::string& text) {
  work_.Post([this, slot, text] { window_.ShowResult(slot, text); });
}

}  // namespace mottlex
