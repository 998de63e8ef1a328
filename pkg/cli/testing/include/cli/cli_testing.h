// For tests, fuzzers and benchmarks only: a record as the command line
// leaves it when no flag is given, and an output that collects text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"

namespace cli::testing {

// An output that appends what is written to `s`.
inline Sink To(std::string& s) {
  return [&s](std::string_view text) -> failure::Status {
    s += text;
    return {};
  };
}

// A record with every flag at its default, as reading no argument leaves it.
template <class Record>
Record Defaults(const std::vector<Flag<Record>>& flags) {
  return detail::Fill(flags, detail::DefaultValues(AppOf(std::string(), std::string(), flags)));
}

}  // namespace cli::testing
