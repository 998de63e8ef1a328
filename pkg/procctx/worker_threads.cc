// Workers on the standard library's threads, for the platforms that have
// them; the platform's source keeps the captured signals off them.
#include <thread>

#include "procctx/procctx.h"
#include "threads.h"

namespace procctx {

struct Worker::Thread {
  std::thread thread;
};

Worker::Worker(std::function<void()> task) {
  try {
    auto thread = std::make_unique<Thread>();
    bool* completed = &completed_;
    {
      // The thread inherits the blocked signals; the caller's mask comes
      // back as soon as it has started.
      const CapturedSignalsBlocked blocked;
      thread->thread = std::thread([task = std::move(task), completed] {
        try {
          task();
          *completed = true;
        } catch (...) {
          *completed = false;
        }
      });
    }
    thread_ = std::move(thread);
  } catch (...) {
    thread_.reset();
  }
}

Worker::~Worker() {
  Join();
}

void Worker::Join() {
  if (thread_ != nullptr && thread_->thread.joinable()) {
    thread_->thread.join();
  }
}

}  // namespace procctx
