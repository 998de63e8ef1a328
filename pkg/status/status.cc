/*
 * Renders a code and a description as one text, finding the name by the code's number, and moves
 * it into a failure value.
 */
#include "status/status.h"

#include <array>
#include <string>

namespace status {
namespace {

// The canonical name of a code ("NotFound"); "Code(N)" for numbers outside
// the canonical set.
std::string CodeName(Code code) {
  // Indexed by the enum's value, so the order must follow the enumerators: kNotFound is 5 and
  // picks the sixth name.
  static constexpr std::array<std::string_view, 17> kNames = {
      "OK",       "Canceled",        "Unknown",          "InvalidArgument",   "DeadlineExceeded",
      "NotFound", "AlreadyExists",   "PermissionDenied", "ResourceExhausted", "FailedPrecondition",
      "Aborted",  "OutOfRange",      "Unimplemented",    "Internal",          "Unavailable",
      "DataLoss", "Unauthenticated",
  };
  const auto n = static_cast<int>(code);
  // The sign is tested before the cast, which would turn a negative number into a huge index.
  if (n >= 0 && static_cast<std::size_t>(n) < kNames.size()) {
    return std::string(kNames[static_cast<std::size_t>(n)]);
  }
  return "Code(" + std::to_string(n) + ")";
}

}  // namespace

failure::Failure Error(Code code, std::string_view description) {
  std::string text = "rpc error: code = ";
  text += CodeName(code);
  text += " desc = ";
  text += description;
  return failure::Failure{std::move(text)};
}

}  // namespace status
