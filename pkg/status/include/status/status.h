// Status errors in the gRPC form: a canonical code and a description,
// rendered as "rpc error: code = <Name> desc = <description>".
#pragma once

#include <string>
#include <string_view>

#include "failure/failure.h"

namespace status {

enum class Code : int {
  kOK = 0,
  kCanceled = 1,
  kUnknown = 2,
  kInvalidArgument = 3,
  kDeadlineExceeded = 4,
  kNotFound = 5,
  kAlreadyExists = 6,
  kPermissionDenied = 7,
  kResourceExhausted = 8,
  kFailedPrecondition = 9,
  kAborted = 10,
  kOutOfRange = 11,
  kUnimplemented = 12,
  kInternal = 13,
  kUnavailable = 14,
  kDataLoss = 15,
  kUnauthenticated = 16,
};

// The status error as a failure value.
failure::Failure Error(Code code, std::string_view description);

}  // namespace status
