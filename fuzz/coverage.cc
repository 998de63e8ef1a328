// Coverage for libFuzzer from g++'s -fsanitize-coverage=trace-pc: every
// instrumented block bumps an 8-bit counter chosen by its address, and the
// counters are handed to libFuzzer as one module. (libFuzzer's own handler
// for trace-pc is renamed away when the runtime is copied into the build.)
#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* stop);
extern "C" void __sanitizer_cov_pcs_init(const uintptr_t* beg, const uintptr_t* end);

namespace {

constexpr std::size_t kSlots = std::size_t{1} << 16;
alignas(64) uint8_t g_counters[kSlots];
uintptr_t g_pcs[kSlots * 2];

struct Registration {
  __attribute__((no_sanitize_coverage)) Registration() {
    for (std::size_t i = 0; i < kSlots; ++i) {
      g_pcs[2 * i] = i + 1;
      g_pcs[2 * i + 1] = 0;
    }
    __sanitizer_cov_8bit_counters_init(g_counters, g_counters + kSlots);
    __sanitizer_cov_pcs_init(g_pcs, g_pcs + 2 * kSlots);
  }
} g_registration;

}  // namespace

extern "C" __attribute__((no_sanitize_coverage, no_sanitize_address)) void __sanitizer_cov_trace_pc() {
  const auto pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  g_counters[(pc ^ (pc >> 16)) & (kSlots - 1)]++;
}

// g++ also reports floating-point comparisons, which libFuzzer has no use for.
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double, double) {}
