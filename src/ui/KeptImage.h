// The samples of the image Execute last read whole, kept (within the memory
// budget, see KeepBudgetBytes) so that the profile window measures regions
// of it, and Execute measures a region of it, without decoding the file
// again. They are dropped when another file is chosen, when Execute reads the
// image again, and when the file has changed on disk. Used on the window's
// thread only; the runs get the samples through the source they are given.
#pragma once

#include <memory>
#include <string>

#include "run/ImageSource.h"
#include "run/KeptSamples.h"

namespace mottlex {

// Where a run on a file reads its image, and why it reads the file again
// when Execute read the same file last (empty: it does not, or nothing of
// the file was ever kept).
struct TKeptChoice {
  TImageSource source;
  std::string readingAgain;
};

class TKeptImage {
 public:
  // Execute on the whole image at `path` starts: what was kept goes, and the
  // run keeps the image into the request handed back (until RunEnded).
  TKeepRequest* StartRun(const std::string& path);
  // The run has ended: what it kept is kept.
  void RunEnded();
  // The image at `path` is chosen: samples of another file go.
  void Choose(const std::string& path);

  // The kept samples when they stand for the file at `path`, else the file.
  TKeptChoice SourceFor(const std::string& path);
  bool Holds() const { return kept_ != nullptr; }

 private:
  void Forget();

  TKeepRequest request_;
  std::string path_;  // absolute, of Execute's last whole run
  std::shared_ptr<const TKeptSamples> kept_;
  // Why that run's image is not kept; empty when it is, or never was.
  std::string readingAgain_;
};

// The program's one.
TKeptImage& KeptImage();

}  // namespace mottlex
