// The command-line parser on arbitrary argument vectors (NUL-separated).
// Whatever the arguments, the outcome is one of three shapes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_testing.h"
#include "cmd/convert.h"

// Splits the input into arguments, parses them with both output streams captured in strings, and
// checks the result against what was printed. A mismatch aborts, which libFuzzer reports as a
// crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  // The last piece has no terminator, so it is added here: "a\0b" gives two arguments, and empty
  // input gives one empty argument.
  args.push_back(current);

  const auto flags = cmd::ConvertCmd::Flags();
  const cli::App app = cli::AppOf(cmd::kProgram, cmd::kDescription, flags);
  std::string out;
  std::string err;
  const auto parsed = cli::Parse(app, flags, args, cli::testing::To(out), cli::testing::To(err));
  const std::string help = cli::HelpText(app);
  if (parsed) {
    const cmd::ConvertCmd& convert = *parsed;
    // A validated record: the enumeration and the exclusion hold.
    const bool known = convert.IdentityType == "sub" || convert.IdentityType == "jwt" ||
                       convert.IdentityType == "manual" || convert.IdentityType == "none";
    // A successful parse must print nothing, and standard input excludes a named input.
    if (!known || !out.empty() || !err.empty() || (convert.StdIn && !convert.Input.empty())) {
      std::abort();
    }
  } else if (parsed.error() == cli::Ended::kHelp) {
    if (out != help || !err.empty()) {
      std::abort();
    }
  } else if (out != help + "\n" || err.rfind("ruleshift: error: ", 0) != 0 || err.back() != '\n') {
    // A rejected command line prints the help and a blank line to one stream and the prefixed
    // error to the other.
    std::abort();
  }
  return 0;
}
