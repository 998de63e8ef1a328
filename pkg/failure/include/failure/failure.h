// A failure is a value carrying one message text. Stages return it, callers
// pass it on unchanged, and only the entry frame prints it.
#pragma once

#include <expected>
#include <string>
#include <utility>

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

inline std::unexpected<Failure> Fail(std::string message) {
  return std::unexpected<Failure>(Failure{std::move(message)});
}

}  // namespace failure
