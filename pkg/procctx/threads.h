// What starting a worker's thread asks of the platform's source.
#pragma once

#include <memory>

namespace procctx {

// While alive, the signals a capture takes are blocked on the calling
// thread, and so on every thread it starts; the thread's own mask comes
// back with its destruction.
class CapturedSignalsBlocked {
 public:
  CapturedSignalsBlocked();
  ~CapturedSignalsBlocked();
  CapturedSignalsBlocked(const CapturedSignalsBlocked&) = delete;
  CapturedSignalsBlocked& operator=(const CapturedSignalsBlocked&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace procctx
