#include "args/args.h"

namespace args {

// The bytes as the system gives them: a path need not be valid UTF-8.
std::vector<std::string> FromMain(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace args
