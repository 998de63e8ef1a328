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

// A record with every flag at its default: the declared one or empty text,
// switches off.
template <class Record>
Record Defaults(const std::vector<Flag<Record>>& flags) {
  std::vector<Value> values;
  for (const Flag<Record>& flag : flags) {
    values.push_back(Value{flag.info.is_switch ? std::string() : flag.info.default_value.value_or(""), false});
  }
  return Fill(flags, values);
}

}  // namespace cli::testing
