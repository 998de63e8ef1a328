// WebAssembly (WASI) runs no threads: one core, a worker never starts, and
// a queue never starts (its caller does the work itself).
#include "threads/threads.h"

namespace threads {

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

}  // namespace threads
