// A failure is a value carrying one message text. Stages return it, callers
// pass it on unchanged, and only the entry frame prints it.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "memory/memory.h"

namespace failure {

struct Failure {
  std::string message;
};

template <class T>
using Result = std::expected<T, Failure>;

// Success or a failure, for operations that yield nothing.
using Status = std::expected<void, Failure>;

// What a step says when memory runs out, in the system's own words (the
// same as a read that finds no memory). Steps with a form of their own,
// such as the codec's prefix, put it in that form.
inline constexpr const char* kOutOfMemory = "cannot allocate memory";

// Runs `step` and yields what it yields; memory that runs out anywhere in it
// becomes the failure that `ran_out` makes instead of an exception leaving
// the module. What the step built goes with the unwinding.
template <class Step, class RanOut>
auto CatchingOutOfMemory(Step step, RanOut ran_out) -> decltype(step()) {
  using Result = decltype(step());
  std::optional<Result> result;
  auto run = [&] { result.emplace(step()); };
  if (!memory::RunCatchingOutOfMemory([](void* body) { (*static_cast<decltype(run)*>(body))(); }, &run)) {
    return std::unexpected<Failure>(ran_out());
  }
  return std::move(*result);
}

inline std::unexpected<Failure> Fail(std::string message) {
  return std::unexpected<Failure>(Failure{std::move(message)});
}

}  // namespace failure
