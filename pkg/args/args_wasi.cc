#include <unistd.h>

#include <cstdlib>

#include "args/args.h"

namespace args {

// The bytes as the host gives them. WASI has no working directory of its
// own: the host names it as PWD, and the C library resolves relative paths
// against the one set here, so that they mean what they mean natively.
std::vector<std::string> FromMain(int argc, char** argv) {
  if (const char* pwd = std::getenv("PWD"); pwd != nullptr && pwd[0] == '/') {
    (void)chdir(pwd);
  }
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace args
