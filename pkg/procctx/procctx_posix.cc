/*
 * SIGINT and SIGTERM reach a context through one process-wide pointer, set by a capture and
 * cleared by its destructor. That pointer and the saved actions are single slots, so captures must
 * not overlap. Blocking works apart from them, on the calling thread's mask.
 */
#include "procctx/procctx.h"

#include <pthread.h>

#include <csignal>

namespace procctx {
namespace {

std::atomic<Context*> g_target{nullptr};
struct sigaction g_previous_int {};
struct sigaction g_previous_term {};

extern "C" void CancelOnSignal(int /*signo*/) {
  if (Context* ctx = g_target.load(std::memory_order_relaxed)) {
    ctx->Cancel();
  }
}

}  // namespace

SignalCapture::SignalCapture(Context& ctx) {
  // Set before the handlers go in: a signal arriving in between would otherwise be swallowed
  // without cancelling anything.
  g_target.store(&ctx, std::memory_order_relaxed);
  struct sigaction action {};
  action.sa_handler = &CancelOnSignal;
  sigemptyset(&action.sa_mask);
  // Restarting keeps a blocked read of standard input waiting through an
  // interrupt.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &g_previous_int);
  sigaction(SIGTERM, &action, &g_previous_term);
}

SignalCapture::~SignalCapture() {
  sigaction(SIGINT, &g_previous_int, nullptr);
  sigaction(SIGTERM, &g_previous_term, nullptr);
  g_target.store(nullptr, std::memory_order_relaxed);
}

LocalTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  LocalTime local{};
  localtime_r(&now, &local.time);
  // Daylight saving is included: two hours east gives 7200.
  local.utc_offset = local.time.tm_gmtoff;
  return local;
}

struct CapturedSignalsBlocked::Saved {
  sigset_t mask;
};

CapturedSignalsBlocked::CapturedSignalsBlocked() : saved_(std::make_unique<Saved>()) {
  sigset_t captured;
  sigemptyset(&captured);
  sigaddset(&captured, SIGINT);
  sigaddset(&captured, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &captured, &saved_->mask);
}

CapturedSignalsBlocked::~CapturedSignalsBlocked() {
  // Restoring the whole mask, not unblocking both signals, keeps blocked what was blocked before;
  // this must run on the constructing thread.
  pthread_sigmask(SIG_SETMASK, &saved_->mask, nullptr);
}

}  // namespace procctx
