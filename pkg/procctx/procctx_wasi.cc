// WebAssembly (WASI) has no signals: nothing can interrupt a run, so a
// capture has nothing to install. The clock is UTC, as wasi-libc keeps no
// time zones.
#include "procctx/procctx.h"

namespace procctx {

SignalCapture::SignalCapture(Context& /*ctx*/) {}

SignalCapture::~SignalCapture() = default;

LocalTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  LocalTime local{};
  gmtime_r(&now, &local.time);
  local.utc_offset = 0;
  return local;
}

// No threads: one core, and a worker never starts.
unsigned Cores() {
  return 1;
}

struct Worker::Thread {};
Worker::Worker(std::function<void()> /*task*/) {}
Worker::~Worker() = default;
void Worker::Join() {}

struct Queue::State {};
Queue::Queue() = default;
Queue::~Queue() = default;
void Queue::Push(std::function<void()> /*task*/) {}
bool Queue::WaitFor(std::size_t /*count*/) {
  return true;
}

}  // namespace procctx
