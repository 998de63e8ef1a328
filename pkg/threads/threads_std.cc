// Workers and queues on the standard library's threads, for the platforms
// that have them; the process context keeps the captured signals off them.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "procctx/procctx.h"
#include "threads/threads.h"

namespace threads {
namespace {

// A thread running `run`. It inherits the blocked signals; the caller's mask
// comes back as soon as it has started.
template <typename Run>
std::thread Start(Run run) {
  const procctx::CapturedSignalsBlocked blocked;
  return std::thread(std::move(run));
}

}  // namespace

struct Worker::Thread {
  std::thread thread;
};

Worker::Worker(std::function<void()> task) {
  try {
    auto thread = std::make_unique<Thread>();
    bool* completed = &completed_;
    thread->thread = Start([task = std::move(task), completed] {
      try {
        task();
        *completed = true;
      } catch (...) {
        *completed = false;
      }
    });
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

struct Queue::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> tasks;  // pushed, not yet taken
  std::size_t ended = 0;
  bool threw = false;
  bool closing = false;
  std::thread thread;

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return !tasks.empty() || closing; });
      if (tasks.empty()) {
        return;
      }
      std::function<void()> task = std::move(tasks.front());
      tasks.pop_front();
      lock.unlock();
      bool ok = true;
      try {
        task();
      } catch (...) {
        ok = false;
      }
      lock.lock();
      threw = threw || !ok;
      ++ended;
      changed.notify_all();
    }
  }
};

Queue::Queue() {
  try {
    auto state = std::make_unique<State>();
    state->thread = Start([s = state.get()] { s->Run(); });
    state_ = std::move(state);
  } catch (...) {
    state_.reset();
  }
}

Queue::~Queue() {
  if (state_ == nullptr) {
    return;
  }
  {
    const std::lock_guard lock(state_->mutex);
    state_->closing = true;
  }
  state_->changed.notify_all();
  state_->thread.join();
}

void Queue::Push(std::function<void()> task) {
  {
    const std::lock_guard lock(state_->mutex);
    state_->tasks.push_back(std::move(task));
  }
  state_->changed.notify_all();
}

bool Queue::WaitFor(std::size_t count) {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [&] { return state_->ended >= count; });
  return !state_->threw;
}

}  // namespace threads
