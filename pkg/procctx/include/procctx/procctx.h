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

// While alive, the signals a capture takes are blocked on the calling
// thread, and so on every thread it starts: a thread started meanwhile
// shares nothing with a capture (its signals are never delivered there).
// The thread's own mask comes back with its destruction.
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
