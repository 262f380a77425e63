#include "StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>

namespace mottlex {
namespace {

bool gReported = false;
int gFirstError = 0;  // the reason of the first failed write, once noted

void NoteError(int error) {
  if (gFirstError == 0) gFirstError = error;
}

// std::cout's text straight into stdout, in order with what is written to
// stdout itself, with the reason of a failure noted while errno still holds
// it (a later flush with nothing left to write would not say it again).
class TWatchedStandardOutput final : public std::streambuf {
 protected:
  int_type overflow(int_type character) override {
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    const char byte = traits_type::to_char_type(character);
    return Put(&byte, 1) ? character : traits_type::eof();
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    return Put(text, static_cast<std::size_t>(count)) ? count : 0;
  }

  int sync() override {
    errno = 0;
    if (std::fflush(stdout) == 0) return 0;
    NoteError(errno);
    return -1;
  }

 private:
  static bool Put(const char* text, std::size_t count) {
    errno = 0;
    if (std::fwrite(text, 1, count, stdout) == count) return true;
    NoteError(errno);
    return false;
  }
};

}  // namespace

void WatchStandardOutput() {
  // Never destroyed: the library flushes std::cout after every static object
  // of the program is gone.
  static auto* const buffer = new TWatchedStandardOutput;
  std::cout.rdbuf(buffer);
}

void ReportStandardOutputFailure(int error) {
  if (gReported) return;
  gReported = true;
  if (error == 0) error = gFirstError;
  std::cerr << "mottlex-cli: cannot write standard output";
  if (error != 0) std::cerr << ": " << std::strerror(error);
  std::cerr << '\n' << std::flush;
}

bool FlushStandardOutput() {
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && std::cout.good() && !std::ferror(stdout)) return true;
  ReportStandardOutputFailure(flushed ? 0 : error);
  return false;
}

}  // namespace mottlex
