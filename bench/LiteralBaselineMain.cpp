// literal-baseline FILE: one run done the plain way, in a process of its own,
// for comparison with one mottlex-cli process: same output, same result file,
// its own plain static matrices.
#include <iostream>

#include "ConsoleReporter.h"
#include "LiteralAnalysis.h"

namespace {

mottlex::TGrayImage image;
mottlex::TSampleGrid grid;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: literal-baseline FILE\n";
    return 2;
  }
  mottlex::TConsoleReporter reporter(std::cout);
  mottlex::literal::RunAnalysis(argv[1], reporter, image, grid);
  reporter.PrintFields();
  return 0;
}
