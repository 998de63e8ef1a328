// Threads for a stage that splits its work: how many can run at once, a
// task on a thread of its own, and tasks run in order on one. Every thread
// started here shares nothing with the process context's signal capture.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace threads {

// How many threads of the process can run at once: the processors it may
// run on (its affinity, where the system has one), 1 where the platform runs
// no threads.
unsigned Cores();

// A task on a thread of its own, for a stage that splits its work: the
// thread shares nothing with a signal capture (the signals it takes are
// never delivered there) and ends before Join or the destructor returns.
// Where no thread can start (the platform has none, or the system has no
// room for one) the task does not run, and started() says so. A task that
// throws ends its thread as if it had returned; completed() tells.
class Worker {
 public:
  explicit Worker(std::function<void()> task);
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  bool started() const { return thread_ != nullptr; }
  // Waits for the task to end. Then, whether it ended without throwing.
  void Join();
  bool completed() const { return completed_; }

 private:
  struct Thread;
  std::unique_ptr<Thread> thread_;
  bool completed_ = false;
};

// Tasks run one after another on a thread of its own, in the order they
// were pushed, while the caller goes on: for a stage whose work comes in
// pieces that must be done in order. The thread shares nothing with a
// signal capture, as a Worker's, and ends before the destructor returns,
// after the tasks pushed. Where no thread can start, started() says so,
// and the caller does the work itself.
class Queue {
 public:
  Queue();
  ~Queue();
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  bool started() const { return state_ != nullptr; }
  // Adds `task`, which runs after every task pushed before it. Only for a
  // queue that started.
  void Push(std::function<void()> task);
  // Waits until the first `count` tasks pushed have ended. Then, whether
  // all of them ended without throwing.
  bool WaitFor(std::size_t count);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace threads
