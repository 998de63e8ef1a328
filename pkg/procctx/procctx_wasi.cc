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

// No threads, so nothing to block.
struct CapturedSignalsBlocked::Saved {};
CapturedSignalsBlocked::CapturedSignalsBlocked() = default;
CapturedSignalsBlocked::~CapturedSignalsBlocked() = default;

}  // namespace procctx
