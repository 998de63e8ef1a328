// Console control events: Ctrl+C and Ctrl+Break are the interrupt; closing
// the console, logging off and shutting down the termination. While a
// capture is active each only cancels the context.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <ctime>

#include "procctx/procctx.h"

namespace procctx {
namespace {

std::atomic<Context*> g_target{nullptr};

// Runs on a thread of the system's and touches only g_target. Without an
// active capture it leaves the event to the default handling. Windows ends
// the process once the handler of a close, log-off or shutdown event
// returns, so for those it does not return: the run goes on until it ends
// (the process then exits around this thread) or the system's own time
// limit for the event runs out.
BOOL WINAPI CancelOnEvent(DWORD event) {
  Context* ctx = g_target.load(std::memory_order_relaxed);
  if (ctx == nullptr) {
    return FALSE;
  }
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: ctx->Cancel(); return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      ctx->Cancel();
      Sleep(INFINITE);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// The handler is registered once for the life of the process and never
// removed: removing it waits for a lock that Windows holds while a close
// event's handler runs, which would hang the finished run.
SignalCapture::SignalCapture(Context& ctx) {
  static const bool registered = SetConsoleCtrlHandler(&CancelOnEvent, TRUE) != 0;
  (void)registered;
  g_target.store(&ctx, std::memory_order_relaxed);
}

SignalCapture::~SignalCapture() {
  g_target.store(nullptr, std::memory_order_relaxed);
}

// Windows' own time zone, not a TZ variable that the C runtime would read.
LocalTime LocalNow() {
  FILETIME utc_file{};
  GetSystemTimeAsFileTime(&utc_file);
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  FileTimeToSystemTime(&utc_file, &utc);
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    local = utc;
  }
  FILETIME local_file{};
  SystemTimeToFileTime(&local, &local_file);
  const auto ticks = [](const FILETIME& f) {
    return static_cast<long long>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
  };
  // Whole seconds: the two readings differ by the zone's offset only.
  const long long offset_ticks = ticks(local_file) - ticks(utc_file);
  LocalTime out{};
  out.utc_offset = static_cast<long>((offset_ticks + (offset_ticks >= 0 ? 5000000 : -5000000)) / 10000000 / 60 * 60);
  out.time.tm_year = local.wYear - 1900;
  out.time.tm_mon = local.wMonth - 1;
  out.time.tm_mday = local.wDay;
  out.time.tm_hour = local.wHour;
  out.time.tm_min = local.wMinute;
  out.time.tm_sec = local.wSecond;
  out.time.tm_wday = local.wDayOfWeek;
  out.time.tm_isdst = -1;
  return out;
}

// Console control events run on a thread of the system's own, never on a
// worker: there is nothing to block.
struct CapturedSignalsBlocked::Saved {};
CapturedSignalsBlocked::CapturedSignalsBlocked() = default;
CapturedSignalsBlocked::~CapturedSignalsBlocked() = default;

}  // namespace procctx
