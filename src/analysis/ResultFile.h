// "resultSD.csv" in the current directory: fixed-point numbers with "." as
// decimal point whatever the locale, CR LF line ends, every write checked.
#pragma once

#include <cstdint>
#include <string>

namespace mottlex {

inline constexpr const char* kResultFileName = "resultSD.csv";

// An empty path writes nowhere: the lines are formed and dropped, for runs
// that want the statistics without a file (the command line's tables).
class TResultFile {
 public:
  explicit TResultFile(std::string path = kResultFileName) : path_(std::move(path)) {}
  ~TResultFile();
  TResultFile(const TResultFile&) = delete;
  TResultFile& operator=(const TResultFile&) = delete;

  // Creates or truncates the file. False when it cannot be opened.
  bool Open();

  // Each returns false when the line could not be written whole.
  bool WriteOverallLine(double deviation, std::int64_t count);  // 0,SD,1.000,n
  bool WriteSectionLine(const std::string& title);              // Tate / Yoko
  bool WriteLagLine(int lag, double deviation, double ratio, std::int64_t count);

  // Closes the file; false when the close reports an error.
  bool Close();

 private:
  bool WriteLine(const std::string& text);
  std::string path_;
  int descriptor_ = -1;
};

// A double in fixed notation with five decimals, rounded to nearest with ties
// to even from its exact binary value.
std::string FixedFive(double value);

}  // namespace mottlex
