// The one place where running out of memory in the command becomes a
// failure: every step runs inside Guarded.
#pragma once

#include "failure/failure.h"

namespace cmd {

template <class Step>
auto Guarded(Step step) -> decltype(step()) {
  return failure::CatchingOutOfMemory(step, [] { return failure::Failure{failure::kOutOfMemory}; });
}

}  // namespace cmd
