// The process context: cancellable, cancelled by the first interrupt or
// termination signal while a capture is active, never by anything else; and
// the local clock the process sees.
//
// Nothing in the conversion asks whether its context is cancelled: an
// interrupted run writes its whole document and reports as any other. The
// context is where an interrupt lands while the capture keeps it from ending
// the process halfway through a write, and what each stage is handed, so
// that a stage that could stop early would find its cancellation there.
#pragma once

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>

namespace procctx {

class Context {
 public:
  // A root that is never cancelled unless Cancel is called.
  Context() = default;
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // A child: cancelled when its parent is, or when cancelled itself.
  static Context ChildOf(const Context& parent) { return Context(&parent); }

  bool Cancelled() const {
    return cancelled_.load(std::memory_order_relaxed) || (parent_ != nullptr && parent_->Cancelled());
  }
  // Safe to call from a signal handler. Later calls change nothing.
  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }

 private:
  explicit Context(const Context* parent) : parent_(parent) {}

  const Context* parent_ = nullptr;
  std::atomic<bool> cancelled_{false};
};

// While alive, SIGINT and SIGTERM only cancel `ctx`; the process is not ended
// by them. Destruction restores the handling that was in place before.
class SignalCapture {
 public:
  explicit SignalCapture(Context& ctx);
  ~SignalCapture();
  SignalCapture(const SignalCapture&) = delete;
  SignalCapture& operator=(const SignalCapture&) = delete;
};

// The local time now, to the second, with its offset east of UTC in
// seconds.
struct LocalTime {
  std::tm time;
  long utc_offset;
};
LocalTime LocalNow();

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

}  // namespace procctx
