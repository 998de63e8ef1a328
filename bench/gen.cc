// Writes a generated check-assertion document of N assertions to stdout.
#include <cstdio>
#include <cstdlib>

#include "generate.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fprintf(stderr, "usage: gen N\n");
    return 2;
  }
  const std::string doc = bench::GenerateChecks(std::strtoull(argv[1], nullptr, 10));
  return std::fwrite(doc.data(), 1, doc.size(), stdout) == doc.size() ? 0 : 1;
}
