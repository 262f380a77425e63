/*
 * Holds the samples of one run under its absolute path: StartRun clears the old ones and lends out
 * a request, RunEnded takes over what was put into it, and SourceFor picks between those samples
 * and the file.
 */
#include "KeptImage.h"

#include "run/AbsolutePath.h"

namespace mottlex {
namespace {

const char* const kLargerThanKept =
    "reading the file again: the image is larger than the memory kept for regions";
const char* const kChangedOnDisk = "reading the file again: it has changed since Execute read it";

}  // namespace

TKeepRequest* TKeptImage::StartRun(const std::string& path) {
  Forget();
  path_ = AbsolutePath(path);
  request_ = TKeepRequest{path, KeepBudgetBytes(), nullptr, false};
  return &request_;
}

void TKeptImage::RunEnded() {
  // Moved out before the request is reset, which would otherwise drop the samples.
  kept_ = std::move(request_.kept);
  if (request_.tooLarge) readingAgain_ = kLargerThanKept;
  request_ = {};
}

void TKeptImage::Choose(const std::string& path) {
  if (AbsolutePath(path) != path_) Forget();
}

void TKeptImage::Forget() {
  kept_.reset();
  path_.clear();
  readingAgain_.clear();
}

TKeptChoice TKeptImage::SourceFor(const std::string& path) {
  if (path.empty() || AbsolutePath(path) != path_) return {TImageSource::File(path), std::string()};
  if (kept_ && kept_->StandFor(path)) return {KeptSource(kept_), std::string()};
  if (kept_) {
    kept_.reset();  // stale: its memory goes at once
    readingAgain_ = kChangedOnDisk;
  }
  // The reason stays until Forget, so later calls for this file repeat it.
  return {TImageSource::File(path), readingAgain_};
}

TKeptImage& KeptImage() {
  static TKeptImage kept;
  return kept;
}

}  // namespace mottlex
