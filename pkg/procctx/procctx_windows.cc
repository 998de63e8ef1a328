// Console control events: Ctrl+C and Ctrl+Break are the interrupt; closing
// the console, logging off and shutting down the termination. While the
// capture is active each only cancels the context.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <ctime>

#include "procctx/procctx.h"

namespace procctx {
namespace {

std::atomic<Context*> g_target{nullptr};

// Runs on a thread of the system's. Windows ends the process once the
// handler of a close, log-off or shutdown event returns, so for those it
// does not return: the run goes on until it ends or the system's own time
// limit for the event runs out.
BOOL WINAPI CancelOnEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (Context* ctx = g_target.load(std::memory_order_relaxed)) {
        ctx->Cancel();
      }
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (Context* ctx = g_target.load(std::memory_order_relaxed)) {
        ctx->Cancel();
      }
      Sleep(INFINITE);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

SignalCapture::SignalCapture(Context& ctx) {
  g_target.store(&ctx, std::memory_order_relaxed);
  SetConsoleCtrlHandler(&CancelOnEvent, TRUE);
}

SignalCapture::~SignalCapture() {
  SetConsoleCtrlHandler(&CancelOnEvent, FALSE);
  g_target.store(nullptr, std::memory_order_relaxed);
}

// The offset is the distance between the local and the UTC reading of the
// same moment, as the C runtime has no tm_gmtoff.
LocalTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  LocalTime local{};
  localtime_s(&local.time, &now);
  std::tm utc{};
  gmtime_s(&utc, &now);
  std::tm local_copy = local.time;
  local_copy.tm_isdst = 0;
  local.utc_offset = static_cast<long>(_mkgmtime(&local_copy) - _mkgmtime(&utc));
  return local;
}

}  // namespace procctx
