#include "RepeatScans.h"

#include <memory>

#include "Exceptions.h"
#include "image/ImageStore.h"
#include "run/RepeatAnalysis.h"

namespace mottlex {
namespace {

// Keeps the run's log lines for the refusal; shows nothing anywhere.
class TLogKeeper final : public TRunReporter {
 public:
  explicit TLogKeeper(std::vector<std::string>& lines) : lines_(lines) {}
  void AddLogLine(const std::string& text) override { lines_.push_back(text); }
  void SetRunCaption(const std::string&) override {}
  void ShowImageSize(std::int32_t, std::int32_t) override {}
  void ShowResult(TResultSlot, const std::string&) override {}

 private:
  std::vector<std::string>& lines_;
};

}  // namespace

std::string RefusalText(const std::vector<std::string>& lines, TRepeatOutcome outcome) {
  const std::size_t wanted = outcome == TRepeatOutcome::ScanNotMeasured ? 2 : 1;
  std::vector<std::string> said;
  for (auto line = lines.rbegin(); line != lines.rend() && said.size() < wanted; ++line) {
    if (!line->empty()) said.insert(said.begin(), *line);
  }
  std::string text;
  for (const std::string& line : said) {
    if (!text.empty()) text += ' ';
    text += line;
  }
  return text;
}

TRepeatScans::TRepeatScans(TShown shown) : shown_(std::move(shown)) {}

void TRepeatScans::Request(const std::vector<std::string>& paths, const std::optional<TImageRegion>& region) {
  TRunOptions options;
  options.region = region;
  // The window's measurement: resultSD.csv stays Execute's.
  options.resultFile.clear();
  work_.Request(
      [this, paths, options]() mutable {
        measured_ = {};
        measured_.region = options.region;
        logged_.clear();
        options.profile = &measured_.first;
        // A store of its own: the program's belongs to Execute, which may run
        // at the same time.
        auto store = std::make_unique<TGrayImage>();
        options.store = store.get();
        TLogKeeper keeper(logged_);
        const TRunResult result = RunRepeatAnalysis(paths, keeper, measured_.split, options);
        if (result.repeat) measured_.refusal = RefusalText(logged_, *result.repeat);
      },
      [this](std::exception_ptr error) { Finish(error); });
}

void TRepeatScans::Cancel() { work_.Cancel(); }

void TRepeatScans::Finish(std::exception_ptr error) {
  if (error) {
    // The run's own error (an image too small to measure): the split holds
    // its message.
    try {
      std::rethrow_exception(error);
    } catch (const Exception&) {
      measured_.refusal = measured_.split.message;
    }
  }
  if (!measured_.split.measured && measured_.refusal.empty()) measured_.refusal = measured_.split.message;
  shown_(measured_);
}

}  // namespace mottlex
