// Replays saved inputs through a fuzz target without libFuzzer, so that any
// compiler (and the sanitizer build) can run them as regression tests.
//
//   <target>_replay FILE|FOLDER...
//
// A folder stands for the regular files directly in it, in name order. Each
// input goes to LLVMFuzzerTestOneInput once, in a buffer of exactly its
// size, as libFuzzer hands it over; a broken rule aborts the process. The
// exit status is 1 when no input was found, so that a test over an emptied
// folder fails rather than passing on nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Only some targets define it; weak, so that it is null where none does.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

// Every input the arguments name, as absolute paths: the targets' initializer
// may change the current directory.
bool CollectInputs(int argc, char** argv, std::vector<fs::path>& inputs) {
  for (int i = 1; i < argc; ++i) {
    const fs::path given = fs::absolute(argv[i]).lexically_normal();
    std::error_code error;
    if (fs::is_directory(given, error)) {
      std::vector<fs::path> files;
      for (const fs::directory_entry& entry : fs::directory_iterator(given)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
      inputs.insert(inputs.end(), files.begin(), files.end());
    } else if (fs::is_regular_file(given, error)) {
      inputs.push_back(given);
    } else {
      std::cerr << "replay: no such file or folder: " << argv[i] << '\n';
      return false;
    }
  }
  return true;
}

bool ReadWholeFile(const fs::path& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// A heap block of exactly `bytes.size()` bytes (never null), so that the
// address sanitizer reports a read one byte past the input.
void RunOne(const std::string& bytes) {
  const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size()]);
  std::memcpy(copy.get(), bytes.data(), bytes.size());
  LLVMFuzzerTestOneInput(copy.get(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  if (!CollectInputs(argc, argv, inputs)) return 2;
  if (inputs.empty()) {
    std::cerr << "replay: no inputs given (usage: " << argv[0] << " FILE|FOLDER...)\n";
    return 1;
  }
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  for (const fs::path& input : inputs) {
    std::string bytes;
    if (!ReadWholeFile(input, bytes)) {
      std::cerr << "replay: cannot read " << input.string() << '\n';
      return 2;
    }
    // Named before it runs, so that the log of a crash says which input.
    std::cout << "replay: " << input.string() << " (" << bytes.size() << " bytes)" << std::endl;
    RunOne(bytes);
  }
  std::cout << "replay: " << inputs.size() << " inputs passed\n";
  return 0;
}
